#Version 59
ALTER TABLE Media ADD COLUMN CaptureOffset integer;;;
