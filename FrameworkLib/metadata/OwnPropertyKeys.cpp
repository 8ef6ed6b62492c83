/*
 * Builds the XMP keys under which the program's own properties and the fields of its virtual
 * copies are stored. Two constant tables map property ids to names: one holds complete keys, the
 * other only field names, which the key builders at the end put into the templates below together
 * with an entry number. Some ids are in both tables, others in one only, so a lookup may find
 * nothing and then yields an empty key.
 */
#include "OwnPropertyKeys.h"

const char* const VirtualCopiesKey = "Xmp.brackenfoldlumivane.virtualcopies";
const char* const VirtualCopyItemKey = "Xmp.brackenfoldlumivane.virtualcopies[%1]";
const char* const VirtualCopyFieldKey = "Xmp.brackenfoldlumivane.virtualcopies[%1]/stVC:%2";

namespace {

QHash<MediaItemPropertyID, QByteArray> makeOwnPropertyKeys()
{
    QHash<MediaItemPropertyID, QByteArray> keys;
    keys.reserve(10);
    keys.insert(MPR_Name, "Xmp.brackenfoldlumivane.name");
    keys.insert(MPR_PickFlag, "Xmp.brackenfoldlumivane.pickflag");
    keys.insert(MPR_LensName, "Xmp.brackenfoldlumivane.lens");
    keys.insert(MPR_CameraSerial, "Xmp.brackenfoldlumivane.camera_serial");
    keys.insert(MPR_CaptureTime, "Xmp.brackenfoldlumivane.capture_time");
    keys.insert(MPR_EditedCaptureTime, "Xmp.brackenfoldlumivane.edited_capture_time");
    keys.insert(MPR_RenderParams, "Xmp.brackenfoldlumivane.renderparams");
    keys.insert(MPR_EditHistory, "Xmp.brackenfoldlumivane.renderparamshistory");
    keys.insert(MPR_FocusDistance, "Xmp.brackenfoldlumivane.focusdistance");
    keys.insert(MPR_Brightness, "Xmp.brackenfoldlumivane.brightness");
    return keys;
}

// The spellings differ from the own keys in places: MPR_EditedCaptureTime is "editedcapturetime"
// here but "edited_capture_time" there. Values already stored under a name are no longer found
// through this table once it is changed.
QHash<MediaItemPropertyID, QString> makeVirtualCopyFieldNames()
{
    QHash<MediaItemPropertyID, QString> names;
    names.reserve(15);
    names.insert(MPR_Name, QStringLiteral("name"));
    names.insert(MPR_Title, QStringLiteral("title"));
    names.insert(MPR_Description, QStringLiteral("description"));
    names.insert(MPR_PickFlag, QStringLiteral("pickflag"));
    names.insert(MPR_StarRating, QStringLiteral("rating"));
    names.insert(MPR_ColorLabel, QStringLiteral("label"));
    names.insert(MPR_EditedCaptureTime, QStringLiteral("editedcapturetime"));
    names.insert(MPR_CopyrightString, QStringLiteral("copyright"));
    names.insert(MPR_ContactName, QStringLiteral("contactname"));
    names.insert(MPR_ContactAddress, QStringLiteral("contactaddress"));
    names.insert(MPR_ContactEMail, QStringLiteral("contactemail"));
    names.insert(MPR_RenderParams, QStringLiteral("renderparams"));
    names.insert(MPR_EditHistory, QStringLiteral("renderparamshistory"));
    names.insert(MPR_Orientation, QStringLiteral("orientation"));
    names.insert(MPR_VirtualPaths, QStringLiteral("virtualpaths"));
    return names;
}

} // namespace

const QHash<MediaItemPropertyID, QByteArray>& OwnPropertyKeys()
{
    // Built on the first call and shared from then on, so the returned reference stays valid for
    // callers that keep it.
    static const QHash<MediaItemPropertyID, QByteArray> keys = makeOwnPropertyKeys();
    return keys;
}

QByteArray OwnPropertyKey(MediaItemPropertyID property)
{
    return OwnPropertyKeys().value(property);
}

const QHash<MediaItemPropertyID, QString>& VirtualCopyFieldNames()
{
    static const QHash<MediaItemPropertyID, QString> names = makeVirtualCopyFieldNames();
    return names;
}

QByteArray VirtualCopyEntryKey(int n)
{
    return QString::fromLatin1(VirtualCopyItemKey).arg(n).toUtf8();
}

// Entry 2 with MPR_Title gives "Xmp.brackenfoldlumivane.virtualcopies[2]/stVC:title". The number n
// is not checked, so callers must count from 1.
QByteArray VirtualCopyPropertyKey(int n, MediaItemPropertyID property)
{
    const auto field = VirtualCopyFieldNames().constFind(property);
    if (field == VirtualCopyFieldNames().constEnd())
        return QByteArray();
    // Each arg() fills the lowest marker left, so the number has to come before the field name.
    return QString::fromLatin1(VirtualCopyFieldKey).arg(n).arg(field.value()).toUtf8();
}
