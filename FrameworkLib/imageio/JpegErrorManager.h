#pragma once

#include <cstdio>

#include <jpeglib.h>

#include <QString>

// The error manager of the JPEG reader's and writer's libjpeg objects.
//
// Errors throw libjpegException out of libjpeg (its error_exit would end the
// process). Running out of data counts as an error too (the file ends, or a
// marker comes before the scan's data is complete): libjpeg only warns about
// it and pads the missing rows, which would pass a truncated file off as a
// good image. Other warnings are counted and the
// first is kept for the log. Nothing is printed.
//
// Install with attach() before jpeg_create_compress/jpeg_create_decompress;
// the manager must outlive the libjpeg object.
class JpegErrorManager
{
public:
    JpegErrorManager();

    JpegErrorManager(const JpegErrorManager&) = delete;
    JpegErrorManager& operator=(const JpegErrorManager&) = delete;

    jpeg_error_mgr* attach(j_common_ptr object);

    // libjpeg's text of the error that was thrown, or of the first warning.
    const QString& message() const { return message_; }
    int warningCount() const { return warnings_; }

    // Whether running out of data is an error (the default). Once every row
    // has been read, a missing end marker costs no pixels.
    void setEndOfDataIsError(bool isError) { endOfDataIsError_ = isError; }

private:
    static void errorExit(j_common_ptr object);
    static void emitMessage(j_common_ptr object, int level);
    static void outputMessage(j_common_ptr object);
    static JpegErrorManager* owner(j_common_ptr object);
    void keepMessage(j_common_ptr object);

    // libjpeg holds the address of manager; owner leads back to this object.
    struct Link {
        jpeg_error_mgr manager;
        JpegErrorManager* owner;
    };

    Link link_;
    QString message_;
    int warnings_ = 0;
    bool endOfDataIsError_ = true;
};
