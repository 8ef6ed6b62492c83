#pragma once

#include "VirtualPath.h"

#include <QString>

class QDrag;
class QDropEvent;
class QFontMetrics;
class QMimeData;

// The payload every keyword drag carries: an "application/json" object
// {"dragType":"keyword","keyword":[levels],"setType":n,"setName":text},
// where setType is the kind of list the keyword comes from (1 recent, 2 all,
// 3 a set) and setName that list's name.
namespace KeywordDrag {

constexpr const char* MimeType = "application/json";

QByteArray payload(const VirtualPath& keyword, int setType, const QString& setName);
// Reads a payload; false for anything else, and for a keyword whose levels
// are empty or hold "|" or ";", which the encoded path cannot carry.
bool read(const QMimeData* data, VirtualPath* keyword, int* setType, QString* setName);
// A drop is taken only from a drag this process started: a keyword drag
// from another program may name anything.
bool isFromThisProcess(const QDropEvent* event);

} // namespace KeywordDrag

void prepareKeywordDrag(QDrag& drag, const QFontMetrics& metrics, const VirtualPath& keyword, int setType,
                        const QString& setName);
bool readKeywordDrag(const QMimeData* data, VirtualPath& keyword, int& setType, QString& setName);
