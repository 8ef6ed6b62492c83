#Version 1
CREATE TABLE VirtualPaths (
    Id integer NOT NULL PRIMARY KEY,
    Path text NOT NULL
);;;
CREATE INDEX VirtualPaths_PathIdx ON VirtualPaths (Path);;;
