/*
 * Holds one camera rule and decides whether an image meets it. Setters go through change checks
 * that emit dataChanged() only for a real change, while readData() and writeData() move the fields
 * to and from JSON without that signal. matches() tests an image against the stored rule,
 * problem() checks the same fields for the editor, and sameConditions() finds rules that repeat
 * each other. cameraPresetLessThan() gives the order in which rules are tried, so it decides which
 * of several matching rules wins.
 */
#include "CameraPreset.h"

#include "CameraPresetManager.h"

#include <QJsonValue>

CameraPreset::CameraPreset(CameraPresetManager *manager, QObject *parent) : Preset(parent), m_manager(manager) {}

// Stores before it signals, so a slot that reads the preset back sees the new value. Setting an
// equal value stays silent.
template <typename T> void CameraPreset::assign(T &field, const T &value)
{
    if (value == field)
        return;
    field = value;
    emit dataChanged();
}

void CameraPreset::setMatchType(int type) { assign(m_matchType, type); }
void CameraPreset::setLensComparison(int comparison)
{
    if (comparison == AnyLens || comparison == LensMatches)
        assign(m_lensComparison, comparison);
}
void CameraPreset::setLens(const QString &lens) { assign(m_lens, lens); }
void CameraPreset::setIsoComparison(int comparison) { assign(m_isoComparison, comparison); }
void CameraPreset::setIso(int iso) { assign(m_iso, iso); }
void CameraPreset::setToIso(int iso) { assign(m_toIso, iso); }
void CameraPreset::setApplyType(int type) { assign(m_applyType, type); }
void CameraPreset::setDcpPresetId(const QString &id) { assign(m_dcpPresetId, id); }
void CameraPreset::setRenderingPresetId(const QString &key) { assign(m_renderingPresetId, key); }
void CameraPreset::setLutPresetId(const QString &id) { assign(m_lutPresetId, id); }

// Type and id change together under one signal. With two separate setters a listener could see the
// new type beside an id of the old family.
void CameraPreset::setPartialPreset(int type, const QString &id)
{
    if (type == m_partialPresetType && id == m_partialPresetId)
        return;
    m_partialPresetType = type;
    m_partialPresetId = id;
    emit dataChanged();
}

QString CameraPreset::partialPresetDisplayName() const
{
    return m_manager ? m_manager->partialPresetDisplayName(m_partialPresetType, m_partialPresetId) : QString();
}

// Negative ISO values count as not entered; -1 is the default of both fields. The checks run from
// top to bottom and stop at the first hit, so their order decides which problem is shown. An empty
// DCP or LUT id is no problem here.
int CameraPreset::problem() const
{
    if (presetName().trimmed().isEmpty())
        return EmptyName;
    if (m_lensComparison == LensMatches && m_lens.trimmed().isEmpty())
        return EmptyLens;
    if (m_isoComparison != AnyIso && m_iso < 0)
        return EmptyIso;
    if (m_isoComparison == IsoInRange && m_toIso < 0)
        return EmptyToIso;
    // Equal ends are refused too: 400 to 400 gives IsoRangeOrder, 400 to 401 passes.
    if (m_isoComparison == IsoInRange && m_toIso <= m_iso)
        return IsoRangeOrder;
    if (m_applyType == ApplyRenderingPreset && m_renderingPresetId.isEmpty())
        return EmptyRenderingPreset;
    if (m_applyType == ApplyPartialPreset && m_partialPresetId.isEmpty())
        return EmptyPartialPreset;
    return NoProblem;
}

// A model name need only occur somewhere in the camera text, in upper or lower case; a serial
// number must be equal to the last character, case included.
bool CameraPreset::matches(const QString &camera, const QString &serial, const QString &lens, int iso) const
{
    // A stored rule is taken as it stands, whether or not the editor would
    // have saved it: an empty model name is in every camera's name.
    if (m_matchType == CameraModel ? !camera.contains(presetName(), Qt::CaseInsensitive) : presetName() != serial)
        return false;
    // An empty lens text is contained in every lens name, so such a rule takes any lens.
    if (m_lensComparison == LensMatches && !lens.contains(m_lens, Qt::CaseInsensitive))
        return false;
    switch (m_isoComparison) {
    case AnyIso:
        return true;
    case IsoEqualTo:
        return iso == m_iso;
    case IsoAtLeast:
        return iso >= m_iso;
    case IsoAtMost:
        return iso <= m_iso;
    case IsoInRange:
        // Both ends belong to the range: 400 to 1600 takes images at 400 and at 1600, but not at
        // 1601.
        return m_iso <= iso && iso <= m_toIso;
    // setIsoComparison() takes any number, so an unknown value can get here; such a rule matches
    // no image.
    default:
        return false;
    }
}

// Compares only the fields that the comparisons put to use. A lens text left over under AnyLens,
// or an upper ISO left over under IsoAtLeast, does not make two rules differ.
bool CameraPreset::sameConditions(const CameraPreset &other) const
{
    if (m_matchType != other.m_matchType || presetName() != other.presetName()
        || m_lensComparison != other.m_lensComparison || m_isoComparison != other.m_isoComparison)
        return false;
    if (m_lensComparison == LensMatches && m_lens != other.m_lens)
        return false;
    switch (m_isoComparison) {
    case IsoEqualTo:
    case IsoAtLeast:
    case IsoAtMost:
        return m_iso == other.m_iso;
    case IsoInRange:
        return m_iso == other.m_iso && m_toIso == other.m_toIso;
    default:
        return true;
    }
}

namespace {
// A whole number (0 for anything else), taken only inside [lower, upper].
void readChoice(const QJsonObject &data, const char *key, int lower, int upper, int &field)
{
    // A missing key leaves the field as it is, so a new preset keeps its default.
    if (!data.contains(QLatin1String(key)))
        return;
    // A string or a fraction reads as 0, which lies inside each range used below: "matchType": 0.5
    // stores 0, while "matchType": 7 is out of range and changes nothing.
    const int value = data.value(QLatin1String(key)).toInt(0);
    if (value >= lower && value <= upper)
        field = value;
}

void readText(const QJsonObject &data, const char *key, QString &field)
{
    // A key that is present but holds no string empties the field, unlike a missing key.
    if (data.contains(QLatin1String(key)))
        field = data.value(QLatin1String(key)).toString();
}

// A lower rank is tried earlier: an exact ISO before a range, open-ended conditions after that,
// and rules for any ISO last of the known ones.
int isoComparisonRank(int comparison)
{
    switch (comparison) {
    case CameraPreset::IsoEqualTo:
        return 1;
    case CameraPreset::IsoInRange:
        return 2;
    case CameraPreset::IsoAtLeast:
        return 3;
    case CameraPreset::IsoAtMost:
        return 4;
    case CameraPreset::AnyIso:
        return 5;
    default:
        return 0;
    }
}
} // namespace

void CameraPreset::readData(const QJsonObject &data)
{
    readChoice(data, "matchType", 0, 1, m_matchType);
    readChoice(data, "lensComparison", 0, 1, m_lensComparison);
    readText(data, "lens", m_lens);
    readChoice(data, "isoComparison", 0, 4, m_isoComparison);
    // The full int range lets negative values through, so the -1 of an ISO not entered survives
    // saving and loading.
    readChoice(data, "iso", INT_MIN, INT_MAX, m_iso);
    readChoice(data, "toIso", INT_MIN, INT_MAX, m_toIso);
    readChoice(data, "applyType", 0, 3, m_applyType);
    readText(data, "dcpPresetId", m_dcpPresetId);
    readText(data, "renderingPresetId", m_renderingPresetId);
    // The limits are the first and last family of the enum; a family added after NoiseReduction
    // would be refused until the upper limit follows.
    readChoice(data, "partialPresetType", ColorFilter, NoiseReduction, m_partialPresetType);
    readText(data, "partialPresetId", m_partialPresetId);
    readText(data, "lutPresetId", m_lutPresetId);
}

// Writes every field, also those the current comparison or apply type does not use, so they are
// still there when the user switches back. Enum values go out as numbers, so renumbering an enum
// changes the meaning of stored rules.
void CameraPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("matchType"), m_matchType);
    data.insert(QStringLiteral("lensComparison"), m_lensComparison);
    data.insert(QStringLiteral("lens"), m_lens);
    data.insert(QStringLiteral("isoComparison"), m_isoComparison);
    data.insert(QStringLiteral("iso"), m_iso);
    data.insert(QStringLiteral("toIso"), m_toIso);
    data.insert(QStringLiteral("applyType"), m_applyType);
    data.insert(QStringLiteral("dcpPresetId"), m_dcpPresetId);
    data.insert(QStringLiteral("renderingPresetId"), m_renderingPresetId);
    data.insert(QStringLiteral("partialPresetType"), m_partialPresetType);
    data.insert(QStringLiteral("partialPresetId"), m_partialPresetId);
    data.insert(QStringLiteral("lutPresetId"), m_lutPresetId);
}

// Each step decides only when the two rules differ in its key and otherwise hands over to the next
// one.
bool cameraPresetLessThan(const CameraPreset *a, const CameraPreset *b)
{
    if (a->matchType() != b->matchType())
        return a->matchType() == CameraPreset::CameraSerial;
    if (a->lensComparison() != b->lensComparison())
        return a->lensComparison() == CameraPreset::LensMatches;
    if (a->isoComparison() != b->isoComparison())
        return isoComparisonRank(a->isoComparison()) < isoComparisonRank(b->isoComparison());
    // Of two ranges with the same lower end the narrower comes first: 400 to 800 is tried before
    // 400 to 1600.
    if (a->isoComparison() == CameraPreset::IsoInRange && a->iso() == b->iso() && a->toIso() != b->toIso())
        return a->toIso() < b->toIso();
    if (a->iso() != b->iso())
        return a->iso() < b->iso();
    if (a->applyType() != b->applyType()) {
        if (a->applyType() == CameraPreset::ApplyRenderingPreset || b->applyType() == CameraPreset::ApplyRenderingPreset)
            return a->applyType() == CameraPreset::ApplyRenderingPreset;
        return false;
    }
    const bool rendering = a->applyType() == CameraPreset::ApplyRenderingPreset;
    const QString left = rendering ? a->renderingPresetId() : a->dcpPresetId();
    const QString right = rendering ? b->renderingPresetId() : b->dcpPresetId();
    // Equal ids give false in both directions, which lets a stable sort leave such rules in their
    // store order.
    return left.compare(right, Qt::CaseInsensitive) < 0;
}
