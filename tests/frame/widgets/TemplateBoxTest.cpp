// The template box: one module window shown at a time, the module menu that follows the tab,
// renaming a tab, and docking and floating of the box.
#include "MainFrameFixture.h"

#include "admin/widgets/AdminResources.h"
#include "app/AppContext.h"
#include "app/TabLabels.h"
#include "forms/FormDataType.h"
#include "forms/TqDocTemplate.h"
#include "frame/widgets/RenameModuleDlg.h"
#include "frame/widgets/TqChildFrm.h"
#include "frame/widgets/TqTemplateBox.h"
#include "platform/shell/ModalDialog.h"
#include "platform/shell/ResourceRegistry.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QTabWidget>

namespace {

// The module menu is recognised by position and count: with it the bar holds five entries and it
// stands second, without it four. The size is tested first, so index 1 is not read from a shorter
// list.
bool HasModuleMenu(CTqMainFrm &frame) {
    const QList<QAction *> actions = frame.menuBar()->actions();
    return actions.size() == 5 && actions[1]->text() == QStringLiteral("设置(&S)");
}

class TemplateBoxTest : public MainFrameFixture {};

} // namespace

TEST_F(TemplateBoxTest, SelectingATabShowsItsModuleAndItsMenu) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    CTqTemplateBox *box = frame.TemplateBox();

    struct Case {
        int tab;
        // Whether the bar must hold a module menu once this tab is selected. Tab 2 is the one
        // without. It stands between tabs 1 and 4, so the run sees the menu taken away, put back,
        // and then exchanged from 4 to 3 to 0 without a second one piling up.
        bool menu;
    } cases[] = {{1, true}, {2, false}, {4, true}, {3, true}, {0, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tab);
        box->SelectModuleTab(c.tab);
        EXPECT_EQ(box->GetSelectedTab(), c.tab);
        // A tab's index is also its module's index in GetDataTypes(), so both sides must move
        // together.
        EXPECT_EQ(GetCurrentDataType(*m_app), m_app->GetDataTypes()[c.tab]);
        for (int i = 0; i < box->GetTabCount(); ++i)
            EXPECT_EQ(box->ModuleWindow(i)->isEnabled(), i == c.tab) << i;
        EXPECT_EQ(HasModuleMenu(frame), c.menu);
        // HasModuleMenu is also false for a bar with a leftover extra menu; the exact count rules
        // that out.
        EXPECT_EQ(frame.menuBar()->actions().size(), c.menu ? 5 : 4);
    }

    // The operator's click on a tab does the same.
    box->TabControl()->setCurrentIndex(2);
    // The loop ended on tab 0, whose menu was in the bar, so this click has to remove it.
    EXPECT_FALSE(HasModuleMenu(frame));
    EXPECT_EQ(frame.GetSelectedTab(), 2);

    // While a document window is active no module menu comes in; it returns at the next
    // selection without one.
    auto *child = new CTqChildFrm;
    QMdiSubWindow *sub = frame.MdiArea()->addSubWindow(child);
    sub->show();
    frame.MdiArea()->setActiveSubWindow(sub);
    frame.OnChildActivated();
    // Tab 0 brought its menu in the loop above, so its absence now comes from the active document
    // window alone.
    box->SelectModuleTab(0);
    EXPECT_EQ(frame.ModuleMenu(), nullptr);
    sub->close();
    // The closed subwindow is destroyed by a deferred delete, which waits for an event loop the
    // test doesn't run. Delivering it here makes sure the window is gone before the frame looks
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frame.OnChildActivated();
    EXPECT_FALSE(HasModuleMenu(frame));
    // Tab 0 is already the selected one: selecting it again must still bring the menu back.
    box->SelectModuleTab(0);
    EXPECT_TRUE(HasModuleMenu(frame));
}

TEST_F(TemplateBoxTest, RenamingATabStoresTheLabelForTheModule) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    frame.SelectTab(3);
    // The second round stores an empty name: it is kept as the label and does not bring the
    // default text back.
    for (const QString &name : {QStringLiteral("流水账"), QString()}) {
        QString shown;
        platform::ScriptedDialogs dialogs;
        // The handler runs while the command has the dialog open. It takes shown by reference to
        // carry the old label out; a dialog of another class makes the cast throw.
        dialogs.Then([&shown, name](QDialog &dlg) {
            auto &rename = dynamic_cast<CRenameModuleDlg &>(dlg);
            shown = rename.m_editName->text();
            rename.m_editName->setText(name);
            dlg.accept();
        });
        ASSERT_TRUE(frame.ExecuteCommand(CTqMainFrm::ID_RENAME_MODULE));
        EXPECT_EQ(dialogs.Runs().size(), 1);
        EXPECT_EQ(frame.TemplateBox()->TabText(3), name);
        EXPECT_EQ(m_app->GetDataTypes()[3]->GetTabLabel(), name);
        // A starting value that differs from both names, so an empty label that was read can be
        // told from a variable left untouched.
        QString stored = QStringLiteral("<none>");
        // The label is stored under number 2 though the tab's index is 3: the key is not the tab
        // position.
        EXPECT_TRUE(ReadTabLabel(m_app->GetProgramKey(), 2, stored));
        EXPECT_EQ(stored, name);
        // Only the first round starts from the default label.
        if (!name.isEmpty()) {
            EXPECT_EQ(shown, QStringLiteral("单式账"));
        }
    }
    // Cancel changes nothing.
    platform::ScriptedDialogs dialogs;
    dialogs.Reject();
    frame.ExecuteCommand(CTqMainFrm::ID_RENAME_MODULE);
    // Still the empty label the second round stored.
    EXPECT_EQ(frame.TemplateBox()->TabText(3), QString());
}

TEST_F(TemplateBoxTest, BoxFloatsDocksAndHides) {
    StartApp(QStringLiteral("101"));
    CTqMainFrm &frame = Frame();
    CTqTemplateBox *box = frame.TemplateBox();
    // The toggles below are checked against this starting side: the first floats the box, the
    // second must return it to the left.
    ASSERT_EQ(box->GetDockSide(), platform::AFX_IDW_DOCKBAR_LEFT);
    EXPECT_TRUE(box->IsVertical());

    box->OnToggleDocking();
    EXPECT_TRUE(box->IsFloating());
    EXPECT_EQ(box->GetDockSide(), platform::AFX_IDW_DOCKBAR_FLOAT);
    box->OnToggleDocking();
    EXPECT_EQ(box->GetDockSide(), platform::AFX_IDW_DOCKBAR_LEFT);

    frame.SetTemplateBoxPlacement(220, 160, platform::AFX_IDW_DOCKBAR_BOTTOM);
    EXPECT_TRUE(box->IsHorizontal());
    // One placement call sets the size for all three states, not only for the bottom dock it
    // names.
    EXPECT_EQ(box->m_szHorz, QSize(220, 160));
    EXPECT_EQ(box->m_szVert, QSize(220, 160));
    EXPECT_EQ(box->m_szFloat, QSize(220, 160));

    box->OnHide();
    EXPECT_FALSE(IsTemplateBoxVisible());
    ShowTemplateBox(true);
    EXPECT_TRUE(IsTemplateBoxVisible());
}

// Every tab shows its module's picture, and every form the modules list in their template lists
// has one, the log viewer's too.
TEST_F(TemplateBoxTest, EveryTabAndEveryFormHasAPicture) {
    resources::RegisterAdminResources(); // as the program registers them
    StartApp(QStringLiteral("101"));
    const resources::ResourceRegistry &registry = resources::ResourceRegistry::Instance();
    CTqTemplateBox *box = Frame().TemplateBox();
    // Stops the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(box->GetTabCount(), m_app->GetDataTypes().size());
    for (int i = 0; i < box->GetTabCount(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(box->TabControl()->tabIcon(i).isNull());
        EXPECT_FALSE(registry.Icon(m_app->GetDataTypes()[i]->GetResourceId()).isNull());
    }
    int forms = 0;
    for (const CTqDocTemplate *tpl : FormTemplates(m_app->GetDataTypes()))
        for (const CTemplateFormItem &form : tpl->m_forms) {
            EXPECT_FALSE(registry.Icon(form.nImage).isNull())
                << form.strName.toStdString() << " " << form.nImage;
            ++forms;
        }
    // Guards against empty template lists, with which the loop above would check nothing and still
    // pass.
    EXPECT_GT(forms, 30);
}
