// The presets panel and the preset browser inside it: the browser renders
// the tiles that scrolling or a move of the panel brings into view, asks
// the panel to scroll to a preset, and goes solo with the panel group the
// panel joins.
#include "LumivaneWindow.h"

#include "ControlPanel.h"
#include "PanelGroup.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"

void LumivaneWindow::connectPresetsPanel()
{
    ControlPanel* panel = m_presetBrowserPanel;
    SettingsWidget* browser = m_presetBrowser;
    if (!panel || !browser)
        return;
    SettingsScene* scene = browser->scene();
    connect(panel, &ControlPanel::scrollValueChanged, scene, &SettingsScene::viewScrolled);
    connect(panel, &ControlPanel::moved, scene, &SettingsScene::viewScrolled);
    connect(browser, &SettingsWidget::requestScrollIntoView, panel, &ControlPanel::requestScrollIntoView);
    auto follow = [scene](PanelGroup* group) { scene->setGroupAction(group ? group->groupAction() : nullptr); };
    connect(panel, &ControlPanel::addedToGroup, scene, follow);
    if (PanelGroup* group = panel->panelGroup())
        follow(group);
}
