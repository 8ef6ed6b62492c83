/*
 * Tests GeneralFilter as the process-wide service: what its constructor takes and its destructor
 * gives back, the filter it gets from a factory, its folders, and the title and mode it reads from
 * the current edit. The fixture points the support path, the settings and the filter host at a
 * temporary folder and a fake host before a service is made, and TearDown undoes this. Title and
 * mode come from the main window's edit, or in plugin mode from the first pool item. The last two
 * tests use neither fixture nor factory and so get the real filter.
 */
#include "GeneralFilter.h"

#include "AppEnvironment.h"
#include "BFColor.h"
#include "BuiltInResources.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FakeFilterHost.h"
#include "FourCharCode.h"
#include "HistoryStepDescriber.h"
#include "ImageMediaItem.h"
#include "MediaItemsPool.h"
#include "MediaParamsHistory.h"
#include "ProductFolders.h"
#include "StubFilter.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <new>

namespace {

// A filter that records what the service asks of it.
class RecordingFilter : public StubFilter
{
public:
    // -1 means not asked yet. The fields are mutable because filterModeCode, which fills them, is
    // const.
    mutable int askedMode = -1;
    mutable MediaParams askedParams;
    int initialised = 0;

    void InitializeParameters() override { ++initialised; }
    QString FilterName() const override { return QStringLiteral("Recording"); }
    const char *ProductIdentifier() const override { return "Recording Id"; }
    int filterModeCode(int filterMode, const MediaParams &params) const override
    {
        askedMode = filterMode;
        askedParams = params;
        return 42;
    }
};

MediaParams namedEdit(const QString &name, int filterMode)
{
    MediaParams edit;
    edit.setValue(EditKey::LayerVisible, QVariant(true));
    edit.setValue(EditKey::SettingName, name);
    edit.setValue(EditKey::FilterMode, QVariant(filterMode));
    return edit;
}

class GeneralFilterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        m_savedSupport = AppEnvironment::instance().systemApplicationSupportPath();
        AppEnvironment::instance().setSystemApplicationSupportPath(m_folder.path() + "/system");
        // setPath acts on QSettings objects made after it, so it has to come before the write
        // below.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_folder.path() + "/settings");
        // The "User Folder" setting goes to the test's own settings file.
        QSettings().setValue(QStringLiteral("User Folder"), m_folder.path() + "/user");
        FilterHost::install(&m_host);
    }
    void TearDown() override
    {
        // The host goes first, as the installed pointer refers to a member of this fixture.
        FilterHost::install(nullptr);
        // Removed while the path still leads to the test folder; after setPath this would reach
        // the user's own settings.
        QSettings().remove(QStringLiteral("User Folder"));
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        AppEnvironment::instance().setSystemApplicationSupportPath(m_savedSupport);
    }
    std::unique_ptr<GeneralFilter> makeService()
    {
        return std::make_unique<GeneralFilter>(0, [this](int) {
            auto filter = std::make_shared<RecordingFilter>();
            // A bare pointer for the checks that does not keep the filter alive, so it must not be
            // used once the service is gone.
            m_filter = filter.get();
            return filter;
        });
    }

    QTemporaryDir m_folder;
    QString m_savedSupport;
    FakeFilterHost m_host;
    RecordingFilter *m_filter = nullptr;
};

TEST_F(GeneralFilterTest, ServiceRegistersItselfAndItsFilter)
{
    // Cleared so that the check below shows the service itself setting the hook.
    BFColor::convertHook = nullptr;
    const int resourceUses = BuiltInResources::uses();
    {
        auto service = makeService();
        EXPECT_EQ(BuiltInResources::uses(), resourceUses + 1);
        EXPECT_TRUE(QFileInfo::exists(QStringLiteral(":/res/style.css")));
        EXPECT_EQ(IGeneralFilter::current(), service.get());
        EXPECT_EQ(m_filter->initialised, 1);
        EXPECT_EQ(service->filter().get(), m_filter);
        EXPECT_EQ(service->productShortName(), QStringLiteral("Lumivane"));
        EXPECT_EQ(service->filterIdentifier(), QStringLiteral("Recording Id"));
        EXPECT_EQ(service->constantQueryA(), 0);
        EXPECT_EQ(service->constantQueryB(), 0);
        EXPECT_TRUE(service->allowsCmykColorEntry());
        EXPECT_TRUE(service->constantQueryF());
        EXPECT_EQ(service->constantQueryC(), 0);
        EXPECT_EQ(service->constantQueryE(), 0);
        EXPECT_EQ(service->constantQueryL(), 0);
        EXPECT_EQ(BFColor::convertHook, &BFColor::sameModelConvert);
    }
    EXPECT_EQ(IGeneralFilter::current(), nullptr);
    EXPECT_EQ(BuiltInResources::uses(), resourceUses);
    // Other holders in the process may keep the resources registered, so their absence can be
    // checked just when there were none before.
    if (resourceUses == 0) {
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral(":/res/style.css")));
    }
}

// Whether the filter is missing or its making throws, a failed service
// leaves neither the process-wide pointer nor a resource use behind.
TEST_F(GeneralFilterTest, AFailedServiceGivesBackWhatItTook)
{
    const int resourceUses = BuiltInResources::uses();
    const GeneralFilter::FilterFactory factories[] = {
        [](int) { return FilterPtr(); },
        [](int) -> FilterPtr { throw std::bad_alloc(); },
    };
    for (const auto &factory : factories) {
        // No destructor runs for an object whose constructor throws, so the constructor itself has
        // to give back the pointer and the resource use.
        EXPECT_ANY_THROW(GeneralFilter(0, factory));
        EXPECT_EQ(IGeneralFilter::current(), nullptr);
        EXPECT_EQ(BuiltInResources::uses(), resourceUses);
    }
}

TEST_F(GeneralFilterTest, SharedDataFolderOnlyWhenPresentAtStart)
{
    EXPECT_TRUE(makeService()->sharedDataFolder().isEmpty());
    const QString product = m_folder.path() + "/system/" + GeneralFilter::productFolderName();
    ASSERT_TRUE(QDir().mkpath(product));
    // A second service is needed, as the folder was not there when the first one started.
    EXPECT_EQ(makeService()->sharedDataFolder(), QDir(product).absolutePath());
}

TEST_F(GeneralFilterTest, UserContentFolderIsCreated)
{
    const QString expected = m_folder.path() + "/user/" + GeneralFilter::productFolderName();
    // Without this the last check could pass on a folder that was there already.
    ASSERT_FALSE(QDir(expected).exists());
    EXPECT_EQ(makeService()->userContentFolder(), QDir(expected).absolutePath());
    EXPECT_TRUE(QDir(expected).exists());
}

TEST_F(GeneralFilterTest, WithoutMainWindowOrItems)
{
    auto service = makeService();
    EXPECT_EQ(service->currentSettingTitle(), QString());
    EXPECT_EQ(service->filterModeCode(), 42);
    EXPECT_EQ(m_filter->askedMode, 0);
    EXPECT_EQ(m_filter->askedParams, MediaParams());

    m_host.mode = FilterHost::PluginServer;
    EXPECT_EQ(service->currentSettingTitle(), QString());
    // Reset, so that a 0 below comes from the second call and not from the one before.
    m_filter->askedMode = -1;
    EXPECT_EQ(service->filterModeCode(), 42);
    EXPECT_EQ(m_filter->askedMode, 0);
    EXPECT_EQ(m_filter->askedParams, MediaParams());
}

TEST_F(GeneralFilterTest, MainWindowEditNamesTheSetting)
{
    auto service = makeService();
    m_host.params = std::make_shared<MediaParams>(namedEdit(QStringLiteral("Window"), 77));
    EXPECT_EQ(service->currentSettingTitle(), productNameForVersion(-1) + " - Window");
    service->filterModeCode();
    // Both the mode and the whole edit come from the host's parameters here, not the 0 and empty
    // edit used without them.
    EXPECT_EQ(m_filter->askedMode, 77);
    EXPECT_EQ(m_filter->askedParams, *m_host.params);
}

TEST_F(GeneralFilterTest, PluginModeReadsTheFirstPoolItem)
{
    auto service = makeService();
    m_host.mode = FilterHost::PluginServer;
    // The window's edit is set as well, so the checks below also show that plugin mode passes it
    // over.
    m_host.params = std::make_shared<MediaParams>(namedEdit(QStringLiteral("Window"), 77));
    // The pool is the process's: what tests before left in it goes first.
    MediaItemsPool facade(QStringLiteral("Default"));
    const AbstractMediaItemsPoolPrivate::Ptr pool = facade.pool();
    ASSERT_TRUE(pool);
    // Asks the pool anew on each call, so it serves to empty it both before and after the items
    // are added.
    const auto held = [&] { return pool->folderMediaItems(QStringLiteral("*"), true, false, nullptr).first; };
    pool->removeVirtualCopies(nullptr, held());
    EXPECT_EQ(service->currentSettingTitle(), QString());
    for (const auto& [name, mode] : {std::pair<QString, int>{"First", 5}, {"Second", 6}}) {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(40, 30));
        item->setParams(namedEdit(name, mode));
        pool->addVirtualCopy(nullptr, item);
    }
    EXPECT_EQ(service->currentSettingTitle(), productNameForVersion(-1) + " - First");
    service->filterModeCode();
    EXPECT_EQ(m_filter->askedMode, 5);
    // The pool outlives the test, so items left in it would turn up in later ones.
    pool->removeVirtualCopies(nullptr, held());
}

TEST(GeneralFilter, CreatesTheWholeEditFilter)
{
    GeneralFilter service(0);
    ASSERT_TRUE(service.filter());
    EXPECT_EQ(service.filterIdentifier(), QStringLiteral("Lumivane X7 Brackenfold"));
    EXPECT_EQ(service.filter()->FilterName(), QStringLiteral("Lumivane"));
    registerEditParameters();
}

// The edit history names the values of the film and filter modes as the
// filter in use does.
TEST(GeneralFilter, HistoryStepsNameFilmAndFilterModesThroughTheFilter)
{
    // Not named again, but its filter supplies the names below, so it has to live through the
    // loop.
    GeneralFilter service(0);
    struct Case {
        int key;
        int value;
        const char* description;
    };
    const Case cases[] = {
        { fourCharCode("FiMO"), fourCharCode("e4bw"), "Filter Mode;;Black & White" },
        { fourCharCode("FiMO"), fourCharCode("e4cf"), "Filter Mode;;Color" },
        { fourCharCode("CGff"), fourCharCode("fiF2"), "Film Format;;120 (56mm tall)" },
    };
    for (const Case& c : cases) {
        MediaParamsHistory history;
        history.setValue(c.key, c.value);
        // The description is the parameter's name and the value's name joined by two semicolons.
        EXPECT_EQ(HistoryStepDescriber().describeChange(c.key, history), QLatin1String(c.description));
    }
}

}  // namespace
