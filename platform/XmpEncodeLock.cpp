/*
 * Ties enterEncode and leaveEncode to a scope, so an exception leaves too.
 */
#include "XmpEncodeLock.h"

#include "XmpToolkitGate.h"

XmpEncodeLock::XmpEncodeLock()
{
    XmpToolkitGate::enterEncode();
}

XmpEncodeLock::~XmpEncodeLock()
{
    XmpToolkitGate::leaveEncode();
}
