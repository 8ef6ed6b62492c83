#pragma once

#include "LensDatabaseRow.h"
#include "LensDatabaseXml.h"
#include "MountLinks.h"
#include "ProfileDatabase.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <memory>
#include <vector>

using LensList = std::vector<std::unique_ptr<XML::Lens>>;
using CameraList = std::vector<std::unique_ptr<XML::Camera>>;

// The SQLite cache of a lens database: every lens entry and camera stored
// whole as its (scrambled) XML element, with the names needed to find rows,
// and the mount relations. Beside each stored element, written with it and
// removed with it, an index row holds what the searches score (names, mounts,
// ranges), so that a search decodes only the element it returns. Lookups
// decode the stored elements again; an element that no longer reads cleanly
// is skipped. Every statement binds its values.
class LensProfileDatabase : public ProfileDatabase
{
    Q_OBJECT

public:
    explicit LensProfileDatabase(const QString& name, QObject* parent = nullptr);
    ~LensProfileDatabase() override;

    void addLensProfile(const XML::Lens& lens, MountLinks& links);
    void addCamera(const XML::Camera& camera);
    // The row of an entry, made without the database (any thread), and its
    // writing: the same as adding the entry.
    static LensDatabaseRow lensRow(const XML::Lens& lens);
    static LensDatabaseRow cameraRow(const XML::Camera& camera);
    void addLensRow(const LensDatabaseRow& row, MountLinks& links);
    void addCameraRow(const LensDatabaseRow& row);
    // Writes the mounts and both relations gathered in links.
    void addMounts(const MountLinks& links);

    void makers(QStringList& out) const;
    void models(QStringList& out) const;
    void modelsForMaker(const QString& maker, QStringList& out) const;
    void cropFactors(const QString& maker, const QString& model, QStringList& out) const;
    QStringList compatibleMounts(const QString& mount) const;

    void lensProfilesForModel(const QString& model, LensList& out) const;
    void lensProfiles(const QString& maker, const QString& model, const QString& cropFactor, LensList& out) const;

    // The best-matching camera (at most one); cropFactor gets its crop
    // factor, or NaN.
    void findCamera(const QString& maker, const QString& model, CameraList& out, double& cropFactor) const;
    // The best-scoring lens entry for a camera and lens as images name them.
    void findLensProfile(const QString& cameraMaker, const QString& cameraModel, const QString& lensMaker,
                         const QString& lensModel, bool allWords, LensList& out, double& cropFactor) const;
    // The built-in lenses of a camera's mount, sorted by name.
    void fixedLensProfiles(const QString& cameraMaker, const QString& cameraModel, LensList& out,
                           double& cropFactor) const;

    static std::unique_ptr<XML::Lens> lensProfileFromBytes(const QVariant& bytes);
    static std::unique_ptr<XML::Camera> cameraFromBytes(const QVariant& bytes);
    static void sortByName(LensList& list);
    // The crop factor column's text of a lens entry.
    static QString cropFactorText(const XML::Lens& lens);

protected:
    bool createTables() override;
    void prepareQueries() override;
    bool clearTables() override;
    bool upgrade(int foundVersion) override;

private:
    bool runAll(const QStringList& statements);
    // Writes the index rows of every stored element that has none.
    bool indexStoredRows();
    void decodeLenses(QSqlQuery& query, LensList& out) const;
    int insertMount(const QString& name);
    // The stored element of a row, decoded; null when it does not read.
    // Called with mutex held.
    std::unique_ptr<XML::Lens> storedLens(int id) const;
    std::unique_ptr<XML::Camera> storedCamera(int id) const;

    enum Statement {
        InsertLensProfile,
        SelectLensProfilesForModel,
        SelectMakers,
        SelectModelsForMaker,
        SelectCropFactors,
        SelectLensProfiles,
        SelectModels,
        DeleteLensProfiles,
        InsertCamera,
        DeleteCameras,
        InsertMount,
        DeleteMounts,
        InsertMountCompatibleWith,
        SelectCompatibleMounts,
        DeleteMountCompatibleWith,
        InsertMountSupportsLens,
        SelectFixedLensProfiles,
        DeleteMountSupportsLens,
        InsertLensIndex,
        SelectLensIndex,
        SelectLensProfileById,
        DeleteLensIndex,
        InsertCameraIndex,
        SelectCameraIndex,
        SelectCameraById,
        DeleteCameraIndex,
        StatementCount
    };
    mutable QSqlQuery queries[StatementCount];
};
