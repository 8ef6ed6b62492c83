// The role vocabulary of the media items models: property, key and title of
// each role, the sort roles and the role groups that tell what a change
// touches.
#include "MediaItemsModel.h"

#include "MediaItemPropertyID.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// One row ties a role to its property, key and title. Key and title are independent:
// CollectionsRole, FocusDistanceRole, FlashRole and BrightnessRole have a title without a key, so
// roleDisplayName gives them text while roleKey gives them nothing.
struct RoleEntry
{
    int role;
    // A row with 0 here would stay out of the reverse table, and propertyForRole would answer
    // MPR_FileName for it.
    int property; // 0: none
    // Latin-1 text that roleKey returns untranslated; null makes roleKey return an empty string.
    const char* key;
    // Holds the source text only; the translation is looked up at each roleDisplayName call, so it
    // follows the translator installed at that time. Null means no shown name.
    const char* title;
};

// Titles are translated in the context "MediaItemsModel"; "CamNeutral" is not.
const RoleEntry kRoles[] = {
    { MediaItemsModel::FileNameRole, MPR_FileName, "FileName", QT_TRANSLATE_NOOP("MediaItemsModel", "Filename") },
    { MediaItemsModel::FilePathRole, MPR_FilePath, "FilePath", QT_TRANSLATE_NOOP("MediaItemsModel", "Path") },
    { MediaItemsModel::PathRole, MPR_Path, "Path", QT_TRANSLATE_NOOP("MediaItemsModel", "Path") },
    { MediaItemsModel::FileExtensionRole, MPR_FileExtension, "FileExtension",
      QT_TRANSLATE_NOOP("MediaItemsModel", "File Extension") },
    { MediaItemsModel::FileSizeRole, MPR_FileSize, "FileSize", QT_TRANSLATE_NOOP("MediaItemsModel", "File Size") },
    { MediaItemsModel::CopyNameRole, MPR_Name, "CopyName", QT_TRANSLATE_NOOP("MediaItemsModel", "Copy Name") },
    { MediaItemsModel::TitleRole, MPR_Title, "Title", QT_TRANSLATE_NOOP("MediaItemsModel", "Title") },
    { MediaItemsModel::DescriptionRole, MPR_Description, "Description",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Caption") },
    { MediaItemsModel::OrientedSizeRole, MPR_UncroppedSize, nullptr, nullptr },
    { MediaItemsModel::DimensionsRole, MPR_Dimensions, "Dimensions",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Dimensions") },
    { MediaItemsModel::CameraMakeRole, MPR_CameraMake, "CameraMake",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Camera Make") },
    { MediaItemsModel::CameraModelRole, MPR_CameraModel, "CameraModel",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Camera Model") },
    { MediaItemsModel::LensNameRole, MPR_LensName, "LensName", QT_TRANSLATE_NOOP("MediaItemsModel", "Lens") },
    { MediaItemsModel::FocalLength35mmRole, MPR_35mmFocalLength, "35mmFocalLength",
      QT_TRANSLATE_NOOP("MediaItemsModel", "35mm Focal") },
    { MediaItemsModel::FocalLengthRole, MPR_FocalLength, "FocalLength",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Focal Length") },
    { MediaItemsModel::OrientationRole, MPR_Orientation, nullptr, nullptr },
    { MediaItemsModel::CopyrightStringRole, MPR_CopyrightString, "CopyrightString",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Copyright") },
    { MediaItemsModel::ContactNameRole, MPR_ContactName, "ContactName", QT_TRANSLATE_NOOP("MediaItemsModel", "Name") },
    { MediaItemsModel::ContactAddressRole, MPR_ContactAddress, "ContactAddress",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Address") },
    { MediaItemsModel::ContactEMailRole, MPR_ContactEMail, "ContactEMail",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Email") },
    { MediaItemsModel::StarRatingRole, MPR_StarRating, "StarRating", QT_TRANSLATE_NOOP("MediaItemsModel", "Rating") },
    { MediaItemsModel::ColorLabelRole, MPR_ColorLabel, "ColorLabel", QT_TRANSLATE_NOOP("MediaItemsModel", "Color") },
    { MediaItemsModel::PickFlagRole, MPR_PickFlag, "PickFlag", QT_TRANSLATE_NOOP("MediaItemsModel", "Flag") },
    { MediaItemsModel::CaptureTimeRole, MPR_EditedCaptureTime, "CaptureTime",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Capture Time") },
    { MediaItemsModel::StoredCaptureTimeRole, MPR_CaptureTime, nullptr, nullptr },
    { MediaItemsModel::ExposureTimeRole, MPR_ExposureTime, "ExposureTime",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Exposure Time") },
    { MediaItemsModel::ISORole, MPR_ISO, "ISO", QT_TRANSLATE_NOOP("MediaItemsModel", "ISO") },
    { MediaItemsModel::FStopRole, MPR_FStop, "FStop", QT_TRANSLATE_NOOP("MediaItemsModel", "F-Stop") },
    { MediaItemsModel::CameraSerialRole, MPR_CameraSerial, "CameraSerial",
      QT_TRANSLATE_NOOP("MediaItemsModel", "Camera Serial") },
    { MediaItemsModel::CameraProfileChecksumRole, MPR_CameraProfileVersion, nullptr, nullptr },
    { MediaItemsModel::EditTimeRole, MPR_EditTime, "EditTime", QT_TRANSLATE_NOOP("MediaItemsModel", "Edit Time") },
    { MediaItemsModel::OverallValidityRole, MPR_OverallValidity, nullptr, nullptr },
    { MediaItemsModel::FileValidityRole, MPR_FileValidity, nullptr, nullptr },
    { MediaItemsModel::SidecarValidityRole, MPR_SidecarValidity, nullptr, nullptr },
    { MediaItemsModel::FileTypeRole, MPR_FileType, nullptr, nullptr },
    { MediaItemsModel::VirtualPathsRole, MPR_VirtualPaths, nullptr, nullptr },
    { MediaItemsModel::KeywordsRole, MPR_Keywords, "Keywords", QT_TRANSLATE_NOOP("MediaItemsModel", "Keywords") },
    { MediaItemsModel::CollectionsRole, MPR_Collections, nullptr,
      QT_TRANSLATE_NOOP("MediaItemsModel", "Collections") },
    { MediaItemsModel::ReferencePairRole, MPR_WhitePoint, nullptr, nullptr },
    { MediaItemsModel::FocusDistanceRole, MPR_FocusDistance, nullptr,
      QT_TRANSLATE_NOOP("MediaItemsModel", "Focus Distance") },
    { MediaItemsModel::FlashRole, MPR_Flash, nullptr, QT_TRANSLATE_NOOP("MediaItemsModel", "Flash") },
    { MediaItemsModel::BrightnessRole, MPR_Brightness, nullptr, QT_TRANSLATE_NOOP("MediaItemsModel", "Brightness") },
    { MediaItemsModel::CamNeutralRole, MPR_CamNeutral, nullptr, nullptr },
    { MediaItemsModel::RenderParamsRole, MPR_RenderParams, nullptr, nullptr },
    { MediaItemsModel::EditHistoryRole, MPR_EditHistory, nullptr, nullptr },
};

// Two indexes over kRoles, one per direction of lookup. byRole points into kRoles, which has
// static storage, so the pointers stay valid and nothing here owns them.
struct Tables
{
    QHash<int, const RoleEntry*> byRole;
    // Holds one role for a property: insert replaces an earlier entry, so if two rows named the
    // same property the later row would win.
    QHash<int, int> roleOfProperty;
};

// Built on the first call and only read afterwards. C++ runs the initialiser of a local static
// once, even with several threads calling, so the lookups need no lock.
const Tables& tables()
{
    static const Tables t = [] {
        Tables result;
        for (const RoleEntry& entry : kRoles) {
            result.byRole.insert(entry.role, &entry);
            if (entry.property)
                result.roleOfProperty.insert(entry.property, entry.role);
        }
        return result;
    }();
    return t;
}

} // namespace

// Falls back to MPR_FileName for a role without a row or without a property, so the answer alone
// does not tell an unknown role from FileNameRole.
int MediaItemsModel::propertyForRole(int role)
{
    const RoleEntry* entry = tables().byRole.value(role);
    return entry && entry->property ? entry->property : MPR_FileName;
}

// The reverse lookup, with 0 for a property that no row names. MPR_EditedCaptureTime leads to
// CaptureTimeRole, while MPR_CaptureTime leads to StoredCaptureTimeRole.
int MediaItemsModel::roleForProperty(int property)
{
    return tables().roleOfProperty.value(property, 0);
}

QString MediaItemsModel::roleDisplayName(int role)
{
    // Answered ahead of the table, because the row of CamNeutralRole has a null title and would
    // give an empty string.
    if (role == CamNeutralRole)
        return QStringLiteral("CamNeutral");
    const RoleEntry* entry = tables().byRole.value(role);
    // The context must be the one given to QT_TRANSLATE_NOOP in kRoles; with another one the
    // lookup finds no translation and returns the source text.
    return entry && entry->title ? QCoreApplication::translate("MediaItemsModel", entry->title) : QString();
}

QString MediaItemsModel::roleKey(int role)
{
    // The range is tested on the enum values, so a key put in the table for a role outside
    // FileNameRole to KeywordsRole would still not be returned. The order of the enum matters
    // here.
    if (role < FileNameRole || role > KeywordsRole)
        return QString();
    const RoleEntry* entry = tables().byRole.value(role);
    return entry && entry->key ? QString::fromLatin1(entry->key) : QString();
}

// An empty list counts as a change of everything, as in QAbstractItemModel::dataChanged. With {
// StarRatingRole } the answer is false; with { StarRatingRole, OrientationRole } the second role
// is found in the set and it is true.
bool MediaItemsModel::rolesAffectImage(const QVector<int>& roles)
{
    static const QSet<int> touching = { RenderParamsRole, CropRotationRole,  CropAspectRole,    OrientationRole,
                                        OrientedSizeRole, DisplayModeRole,   LayerToShowRole,   ItemToShowRole,
                                        DisplayParamsRole, ShowsLayerMaskRole, ShowsMode8000Role };
    if (roles.isEmpty())
        return true;
    for (int role : roles)
        if (touching.contains(role))
            return true;
    return false;
}

bool MediaItemsModel::rolesAffectRatingFlagLabel(const QVector<int>& roles)
{
    return roles.isEmpty() || roles.contains(PickFlagRole) || roles.contains(StarRatingRole)
        || roles.contains(ColorLabelRole);
}

// Swaps four roles for their text forms and returns other roles unchanged. displayText also uses
// the mapping, so a change here alters the shown file name, path and size too.
int MediaItemsModel::sortRole(int role)
{
    switch (role) {
    case FileNameRole: return FileNameTextRole;
    case FilePathRole: return FilePathTextRole;
    case PathRole: return PathTextRole;
    case FileSizeRole: return FileSizeTextRole;
    default: return role;
    }
}

bool MediaItemsModel::roleStampsEditTime(int role)
{
    // Tested before the switch, so a role listed below whose value lies above this bound gets
    // false all the same.
    if (role > 356)
        return false;
    switch (role) {
    case CopyNameRole:
    case TitleRole:
    case DescriptionRole:
    case OrientationRole:
    case CopyrightStringRole:
    case ContactNameRole:
    case ContactAddressRole:
    case ContactEMailRole:
    case StarRatingRole:
    case ColorLabelRole:
    case PickFlagRole:
    case CaptureTimeRole:
    case KeywordsRole:
    case CollectionsRole:
    case RenderParamsMode2Role:
    case CropTransformRole:
    case EditHistoryRole:
    case HistoryStepRole:
    case CurrentLayerRole:
        return true;
    default:
        return false;
    }
}
