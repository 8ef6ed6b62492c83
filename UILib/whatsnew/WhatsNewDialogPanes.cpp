// The introduction of this version's new features: four pages.
#include "WhatsNewDialog.h"

#include "LinkButton.h"
#include "WhatsNewPane.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>
#include <QVariant>

namespace {

// Has no trailing slash, so the paths given to link() start with one.
const char kSite[] = "https://www.lumivane.com";
// Given to the panes by PaneBuilder::finish(); the dialog shows it in its banner through title().
const char kTitle[] = "What's New in Lumivane X7";

// Word wrap fits the text to the width of the page. The dialog turns the pages' horizontal scroll
// bar off, so a long unwrapped line could not be scrolled into view.
QLabel* paragraph(const QString& text, QWidget* parent, Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(alignment);
    return label;
}

// Loads the pixmap at once, so its resource has to be registered before a factory runs. A name
// that is not found gives a null pixmap and an empty label.
QLabel* picture(const QString& resource, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setPixmap(QPixmap(resource));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The target travels as the dynamic property "URL", put together from kSite and the path; no click
// handler is connected here.
LinkButton* link(const QString& name, const QString& text, const QString& path, bool withIcon, QWidget* parent)
{
    auto* button = new LinkButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setProperty("URL", QLatin1String(kSite) + path);
    if (withIcon) {
        button->setIcon(QIcon(QStringLiteral(":/res/youtube.png")));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    return button;
}

// A widget or layout centred between flexible space.
void addCentred(QVBoxLayout* column, QWidget* widget)
{
    // Has no parent until addLayout() makes it part of the column. The two equal stretches share
    // the spare width, which centres the widget.
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(widget);
    row->addStretch();
    column->addLayout(row);
}

// The common shape: the section title, a 17-pixel gap, then the parts with
// the given gap between them, and an expanding space at the bottom.
class PaneBuilder
{
public:
    // The content has no parent yet; finish() hands it to the pane, so a builder needs exactly one
    // finish() call. The title is not counted as a part, so its 17 pixels are not added to gap_.
    PaneBuilder(const char* objectName, const QString& section, int gap)
        : content_(new QWidget)
        , column_(new QVBoxLayout(content_))
        , gap_(gap)
    {
        content_->setObjectName(QLatin1String(objectName));
        column_->setSpacing(0);
        // The outer margins come from the holder that the dialog puts around a pane.
        column_->setContentsMargins(0, 0, 0, 0);
        auto* title = new QLabel(section, content_);
        title->setAlignment(Qt::AlignCenter);
        title->setProperty("Section", true);
        column_->addWidget(title);
        column_->addSpacing(17);
    }

    // Parts created with this parent belong to the content from the start.
    QWidget* parent() const { return content_; }
    void addWidget(QWidget* widget, bool centred = false)
    {
        // Comes before the part is added, as a gap is due only when another part is already there.
        separate();
        if (centred)
            addCentred(column_, widget);
        else
            column_->addWidget(widget);
    }
    void addLayout(QLayout* layout)
    {
        separate();
        column_->addLayout(layout);
    }
    WhatsNewPane* finish(int major, int minor, int index)
    {
        // Takes up the spare height, so the parts stay together at the top.
        column_->addStretch(1);
        auto* pane = new WhatsNewPane(major, minor, index, QLatin1String(kTitle));
        // Expands the shortcut tokens of the labels present at this moment, so the parts have to
        // be added before it.
        pane->setContent(content_);
        return pane;
    }

private:
    // Counts the parts and leaves a gap before each one but the first. Three parts with a gap of
    // 12 get 0, 12 and 12 pixels ahead of them, the first following the title's own 17.
    void separate()
    {
        if (parts_++ > 0)
            column_->addSpacing(gap_);
    }

    // A plain pointer that the builder does not delete; after finish() it belongs to the pane.
    QWidget* content_;
    QVBoxLayout* column_;
    int gap_;
    int parts_ = 0;
};

// The version and index arrive from the registration and are passed on unchanged, so
// registerPanes() decides where the page stands. The other three factories work the same way.
// Parts appear in the order they are added.
WhatsNewPane* selectionPane(int major, int minor, int index)
{
    PaneBuilder pane("WhatsNew70Selection", QStringLiteral("Fast Masking"), 12);
    pane.addWidget(picture(QStringLiteral(":/res/screenshot_selection.png"), pane.parent()), true);
    pane.addWidget(paragraph(QStringLiteral("The new masking tool turns a rough border, drawn with a few clicks "
                                            "around your subject, into a precise mask that separates the subject "
                                            "from its background. Refine it with a brush where you like."),
                             pane.parent()));
    pane.addWidget(link(QStringLiteral("learnMoreButton"), QStringLiteral("Learn More"),
                        QStringLiteral("/safelinks/lumivane-x7/video/selection/"), true, pane.parent()),
                   true);
    return pane.finish(major, minor, index);
}

WhatsNewPane* workspacesPane(int major, int minor, int index)
{
    PaneBuilder pane("WhatsNew70Workspaces", QStringLiteral("Workspaces"), 12);
    // A row without a parent until addLayout() takes it into the column; its labels already belong
    // to the content.
    auto* first = new QHBoxLayout;
    first->addWidget(paragraph(QStringLiteral("Workspaces arrange the panels for one task. Start from the built-in "
                                              "layouts for culling, editing and retouching, or save workspaces of "
                                              "your own."),
                               pane.parent(), Qt::AlignLeft | Qt::AlignVCenter));
    first->addWidget(picture(QStringLiteral(":/res/screenshot_workspaces.png"), pane.parent()));
    pane.addLayout(first);
    auto* second = new QHBoxLayout;
    // The picture comes first here, so text and picture swap sides between the two rows.
    second->addWidget(picture(QStringLiteral(":/res/screenshot_quicknav.png"), pane.parent()));
    second->addWidget(paragraph(QStringLiteral("Switch between workspaces or jump between panels using Lumivane’s new "
                                               "quick navigation popovers."),
                                pane.parent(), Qt::AlignLeft | Qt::AlignVCenter));
    pane.addLayout(second);
    pane.addWidget(link(QStringLiteral("learnMoreButton"), QStringLiteral("Learn More"),
                        QStringLiteral("/safelinks/lumivane-x7/video/workspaces/"), true, pane.parent()),
                   true);
    return pane.finish(major, minor, index);
}

// The text leads and the picture follows; two gaps of 12 separate the three parts.
WhatsNewPane* cropPane(int major, int minor, int index)
{
    PaneBuilder pane("WhatsNew70CropTransform", QStringLiteral("Unified Crop and Transform"), 12);
    pane.addWidget(paragraph(QStringLiteral("Crop and transform now share one panel, with new composition guides: "
                                            "golden ratio, golden spiral, golden triangle and diagonal."),
                             pane.parent()));
    pane.addWidget(picture(QStringLiteral(":/res/screenshot_crop.png"), pane.parent()), true);
    pane.addWidget(link(QStringLiteral("learnMoreButton"), QStringLiteral("Learn More"),
                        QStringLiteral("/safelinks/lumivane-x7/video/crop/"), true, pane.parent()),
                   true);
    return pane.finish(major, minor, index);
}

WhatsNewPane* morePane(int major, int minor, int index)
{
    // This 20 separates the row, the closing paragraph and the link; the row's own spacing
    // separately sets the distance between list and icon.
    PaneBuilder pane("WhatsNew70More", QStringLiteral("And More!"), 20);
    auto* row = new QHBoxLayout;
    row->setSpacing(20);
    // One label holds all the items, split by blank lines, so the builder's gap plays no part
    // between them.
    auto* list = paragraph(QStringLiteral("New defective pixel removal automatically removes single-pixel artifacts "
                                          "caused by camera sensor defects.\n\nMore faithful color reproduction when "
                                          "using custom DCP color profiles.\n\nImproved color fidelity with DNG "
                                          "files.\n\nFine texture noise can be added to recover detail with "
                                          "aggressive noise reduction."),
                           pane.parent());
    list->setOpenExternalLinks(true);
    // Stretch 1 gives the text the width that the icon does not need.
    row->addWidget(list, 1);
    auto* icon = new QLabel(pane.parent());
    QPixmap iconPixmap(QStringLiteral(":/res/icon_128x128@2x.png"));
    // Counts two image pixels as one logical pixel, so an image 256 pixels wide takes up 128. It
    // has to be set before setPixmap(), since the label keeps its own copy.
    iconPixmap.setDevicePixelRatio(2);
    icon->setPixmap(iconPixmap);
    icon->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    row->addWidget(icon);
    pane.addLayout(row);
    auto* again = paragraph(QStringLiteral("To view this introduction again, access it from the 'Help' menu. For a "
                                           "complete library of video tutorials, visit our website."),
                            pane.parent());
    again->setOpenExternalLinks(true);
    pane.addWidget(again);
    pane.addWidget(link(QStringLiteral("learnMoreButton_3"), QStringLiteral("All Tutorials"),
                        QStringLiteral("/lumivane/lumivane-tutorials/"), false, pane.parent()),
                   true);
    return pane.finish(major, minor, index);
}

} // namespace

// Outside any namespace, as the resource system asks.
static void initWhatsNewResources()
{
    // Resources linked in from a static library are not registered by themselves; this call makes
    // sure they are.
    Q_INIT_RESOURCE(whatsnew);
}

// Meant to run once per registry: registerPane() does not check for duplicates, so a second call
// without clearRegistry() would list the four pages twice.
void WhatsNewDialog::registerPanes()
{
    initWhatsNewResources();
    // The page with index 0 is the one the dialog opens at, so a version's pages should include
    // it.
    registerPane(7, 0, 0, selectionPane);
    registerPane(7, 0, 1, workspacesPane);
    registerPane(7, 0, 2, cropPane);
    registerPane(7, 0, 3, morePane);
}
