/*
 * Drives the settings dialog through its widgets and compares what reaches the settings store and
 * the message boxes with the expected text. Tests on SettingsDialogTest open the form, then click,
 * type, paste or move the focus, and read the Calc and User sections back through section().
 * Values stored beforehand go in through Reg_Save, where 15 stands for the Calc section. UnitsTest
 * adds a small database, because the list of recalculation units is filled from a table. Several
 * tests compare a whole section, so a stray write to another key fails them too.
 */
#include "core/dbconn.h"
#include "core/ui/frmfeat.h"
#include "core/globals.h"
#include "core/ui/mdimain.h"
#include "core/registry.h"
#include "platform/settings/settings.h"
#include "platform/dialogs/dialogs.h"
#include "support/db_fixture.h"
#include "support/settings_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Store = QMap<QString, QString>;

// Copies a section into a map, so that a whole section can be compared with ==. Reading an absent
// key with value() gives an empty string, so such a check cannot tell a missing key from one
// stored empty.
Store section(const char* name)
{
    Store s;
    for (const auto& [k, v] : ym::settings::GetAllSettings(Reg_App_Name, QString::fromUtf8(name)))
        s.insert(k, v);
    return s;
}

void leave(QWidget* box)
{
    // Sends the event straight to the box, so its focus-out handling runs even on a form that was
    // not shown. sendEvent returns after delivery, which lets the event live on the stack;
    // processEvents then runs whatever the handling queued before the test looks at the result.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
    QCoreApplication::processEvents();
}

// Types one character the way a user does (QTest::keyClicks cannot type Cyrillic).
void type(QWidget* w, const QString& text)
{
    // One key event per character makes the box check and store each intermediate text: "15"
    // passes through "1". Characters replace the current selection, so a test calls selectAll()
    // first when it wants to overwrite.
    for (QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// The form belongs to the test body through the unique_ptr from open(), so it is destroyed before
// the store and the scripted dialogs held here.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Opens the dialog as the frame's command does: loaded, then activated.
    std::unique_ptr<frmFeat> open()
    {
        auto f = std::make_unique<frmFeat>();
        f->Form_Activate();
        return f;
    }
    TempSettings settings;
    ym::ui::ScriptedDialogs dlg;
};

TEST_F(SettingsDialogTest, FirstOpeningShowsDefaultsAndWritesNothing)
{
    auto f = open();
    // A second activation sets the boxes once more; filling must not be taken for a change by the
    // user, so both sections stay empty.
    f->Form_Activate();
    EXPECT_TRUE(section("Calc").isEmpty());
    EXPECT_TRUE(section("User").isEmpty());
    EXPECT_TRUE(dlg.boxes().isEmpty());

    // The right-hand side is the expected state: true for the two boxes that start ticked and
    // false for the rest.
    for (QCheckBox* c : f->findChildren<QCheckBox*>())
        EXPECT_EQ(c->isChecked(), c == f->bShowDopBB || c == f->bShowGroupMenu) << c->objectName().toStdString();
    EXPECT_EQ(f->summ100bl->toPlainText(), "Общая стоимость сырьевого набора на 100 блюд");
    EXPECT_EQ(f->DirTit->toPlainText(), "УТВЕРЖДАЮ: Директор");
    EXPECT_EQ(f->GlobalNac->text(), "0,00");
    EXPECT_EQ(f->dNDS->text(), "18,00");
    EXPECT_EQ(f->dKoefPrice->text(), "1");
    EXPECT_EQ(f->dKoefNorm->text(), "1");
    // Both controls hang on a box that starts clear: the rate on cNDS, the unit list on chkReCalc.
    EXPECT_FALSE(f->dNDS->isEnabled());
    EXPECT_FALSE(f->cEDI->isEnabled());
    EXPECT_EQ(f->windowTitle(), "Настройки");
}

TEST_F(SettingsDialogTest, EachChangeWritesExactlyItsKey)
{
    auto f = open();
    f->bShowRUB->click();
    EXPECT_EQ(section("Calc"), (Store{{"bShowRUB", "1"}}));
    f->bShowRUB->click();
    EXPECT_EQ(section("Calc"), (Store{{"bShowRUB", "0"}}));

    // This box is stored inverted and in words: ticking it writes False, clearing it writes True.
    f->chkBrutto->click();
    EXPECT_EQ(section("Calc").value("boolProcUseInBase"), "False");
    f->chkBrutto->click();
    EXPECT_EQ(section("Calc").value("boolProcUseInBase"), "True");

    f->cNDS->click();
    EXPECT_EQ(section("Calc").value("bNDS"), "1");
    EXPECT_TRUE(f->dNDS->isEnabled());

    // The editor separates lines with \n, the store with \r\n; filling the box converts back.
    f->ZavTit->setPlainText(QStringLiteral("Шеф-повар\nИванова"));
    EXPECT_EQ(section("Calc").value("ZavTit"), "Шеф-повар\r\nИванова");

    type(f->tOrgName, QStringLiteral("ООО"));
    EXPECT_EQ(section("User"), (Store{{"Name_Org", "ООО"}}));
    // The four keys are bShowRUB, boolProcUseInBase, bNDS and ZavTit. The name typed above went to
    // User, and enabling the rate did not write dNDS.
    EXPECT_EQ(section("Calc").size(), 4);
}

TEST_F(SettingsDialogTest, StoredValuesAreShownAndBadOnesSkipped)
{
    // For a check box 2 means greyed. The 7 and the word stored next are no check state, so those
    // two boxes keep their cleared default.
    Reg_Save(15, QStringLiteral("bShowRUB"), QStringLiteral("2"));
    Reg_Save(15, QStringLiteral("bOutInMenu"), QStringLiteral("7"));
    Reg_Save(15, QStringLiteral("bLongPrice"), QStringLiteral("да"));
    Reg_Save(15, QStringLiteral("dKoefPrice"), QStringLiteral("1,25"));
    Reg_Save(15, QStringLiteral("dKoefNorm"), QStringLiteral("2,5"));
    Reg_Save(15, QStringLiteral("boolProcUseInBase"), QStringLiteral("False"));
    Reg_Save(15, QStringLiteral("GlobalNac"), QStringLiteral("12,,5"));
    Reg_Save(15, QStringLiteral("SignForPrice"), QStringLiteral("Шеф\r\nповар"));
    Reg_Save(9, QStringLiteral("Name_Pop"), QStringLiteral("Столовая №1"));
    // Taken before the form opens, to prove that filling leaves the store alone even where a box
    // shows something else, such as 2 for a stored "2,5".
    const Store before = section("Calc");

    auto f = open();
    EXPECT_EQ(f->bShowRUB->checkState(), Qt::PartiallyChecked);
    EXPECT_FALSE(f->bOutInMenu->isChecked());
    EXPECT_FALSE(f->bLongPrice->isChecked());
    EXPECT_EQ(f->dKoefPrice->text(), "1");
    EXPECT_EQ(f->dKoefNorm->text(), "2"); // a half goes to the even neighbour
    EXPECT_TRUE(f->chkBrutto->isChecked());
    EXPECT_EQ(f->GlobalNac->text(), "12,,5");
    EXPECT_EQ(f->SignForPrice->toPlainText(), "Шеф\nповар");
    EXPECT_EQ(f->txtName_Pop->text(), "Столовая №1");
    EXPECT_EQ(section("Calc"), before);

    // A greyed box becomes ticked when clicked.
    f->bShowRUB->click();
    EXPECT_EQ(section("Calc").value("bShowRUB"), "1");

    // Typed into a box and refilled on activation: the store keeps the text.
    f->dKoefNorm->setText(QStringLiteral("3,5"));
    // Setting the text has already stored "3,5". The refill rounds it for display to 4, the even
    // neighbour, and must not write that back, or the fraction would be lost by merely returning
    // to the dialog.
    f->Form_Activate();
    EXPECT_EQ(f->dKoefNorm->text(), "4");
    EXPECT_EQ(section("Calc").value("dKoefNorm"), "3,5");
}

TEST_F(SettingsDialogTest, AtMostOneCompositionDisplay)
{
    // ticked lists the boxes on beforehand, click the one pressed, and after the whole Calc
    // section. A conflict writes all three keys, also for a box that was already clear: in the
    // first row bShowHSMenu gets 0. Without a conflict, as in the last row, just the clicked key
    // is written.
    struct Case {
        QStringList ticked;
        const char* click;
        const char* warning; // "" for none
        Store after;
    };
    const Case cases[] = {
        {{"bShowFullHS"}, "bShowECOnly", "В режиме отображения калорийности химический состав не показывается!",
         {{"bShowECOnly", "1"}, {"bShowFullHS", "0"}, {"bShowHSMenu", "0"}}},
        {{"bShowECOnly", "bShowHSMenu"}, "bShowFullHS",
         "В этом случае остальные режимы отображения химического состава недоступны!",
         {{"bShowECOnly", "0"}, {"bShowFullHS", "1"}, {"bShowHSMenu", "0"}}},
        {{"bShowECOnly"}, "bShowHSMenu", "В этом режиме только калорийность не показывается!",
         {{"bShowECOnly", "0"}, {"bShowFullHS", "0"}, {"bShowHSMenu", "1"}}},
        {{}, "bShowHSMenu", "", {{"bShowHSMenu", "1"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.click);
        // The rows share one store, so keys left by the previous row would spoil the comparison of
        // the whole section.
        ym::settings::DeleteSetting(Reg_App_Name, QStringLiteral("Calc"));
        auto f = std::make_unique<frmFeat>();
        for (const QString& name : c.ticked) {
            auto* ticked = f->findChild<QCheckBox*>(name);
            // With signals on, ticking would run the exclusion rule itself. The second row needs
            // two displays on at once, a state the rule would undo with a warning and writes of
            // its own.
            const QSignalBlocker quiet(ticked);
            ticked->setChecked(true);
        }
        dlg.clear();

        auto* box = f->findChild<QCheckBox*>(QString::fromUtf8(c.click));
        box->click();
        EXPECT_EQ(section("Calc"), c.after);
        // Tests the first character, so "" means that no box may appear.
        if (*c.warning) {
            ASSERT_EQ(dlg.boxes().size(), 1);
            EXPECT_EQ(dlg.last().text, QString::fromUtf8(c.warning));
            EXPECT_EQ(dlg.last().icon(), ym::ui::vbExclamation);
            EXPECT_EQ(dlg.last().title, "Сметрия");
        } else {
            EXPECT_TRUE(dlg.boxes().isEmpty());
        }
        // The settings keys are also the object names of the check boxes, which lets one map check
        // both the store and the screen.
        for (auto it = c.after.cbegin(); it != c.after.cend(); ++it)
            EXPECT_EQ(f->findChild<QCheckBox*>(it.key())->isChecked(), it.value() == "1");
    }
}

TEST_F(SettingsDialogTest, FillWithTwoDisplaysOnKeepsTheLaterOne)
{
    Reg_Save(15, QStringLiteral("bShowECOnly"), QStringLiteral("1"));
    Reg_Save(15, QStringLiteral("bShowFullHS"), QStringLiteral("1"));
    // Unlike an ordinary fill, this one does write: ticking bShowFullHS while bShowECOnly is on
    // runs the same rule as a click, with one warning and all three keys stored.
    auto f = open();
    ASSERT_EQ(dlg.boxes().size(), 1);
    EXPECT_EQ(dlg.last().text, "В этом случае остальные режимы отображения химического состава недоступны!");
    EXPECT_EQ(section("Calc"), (Store{{"bShowECOnly", "0"}, {"bShowFullHS", "1"}, {"bShowHSMenu", "0"}}));
    EXPECT_FALSE(f->bShowECOnly->isChecked());
    EXPECT_TRUE(f->bShowFullHS->isChecked());
}

TEST_F(SettingsDialogTest, MarkUpAndVatBoxesTakeNumbersOnly)
{
    auto f = open();
    f->GlobalNac->clear();
    // Each keystroke is stored at once, first 1, then 15. The letters, the point and the space are
    // refused one by one, and leaving the box rewrites the number with two decimals both on screen
    // and in the store.
    type(f->GlobalNac, QStringLiteral("1"));
    EXPECT_EQ(section("Calc").value("GlobalNac"), "1");
    type(f->GlobalNac, QStringLiteral("5"));
    EXPECT_EQ(section("Calc").value("GlobalNac"), "15");
    type(f->GlobalNac, QStringLiteral("а.x "));
    EXPECT_EQ(f->GlobalNac->text(), "15");
    leave(f->GlobalNac);
    EXPECT_EQ(f->GlobalNac->text(), "15,00");
    EXPECT_EQ(section("Calc").value("GlobalNac"), "15,00");

    // A paste that is no number is refused; a number is taken.
    for (QLineEdit* box : {f->GlobalNac, f->dNDS}) {
        // Selecting everything makes the paste replace the old number instead of joining it. The
        // object name of each box doubles as its key in Calc.
        box->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("1,,2"));
        box->paste();
        EXPECT_NE(box->text(), "1,,2");
        box->selectAll();
        QApplication::clipboard()->setText(QStringLiteral("12,5"));
        box->paste();
        EXPECT_EQ(section("Calc").value(box->objectName()), "12,5");
    }

    // Spin buttons step the mark-up and write it.
    f->UpDown1_Up->click();
    // The paste left 12,5, so one step up adds 1, and the result is stored with two decimals.
    EXPECT_EQ(section("Calc").value("GlobalNac"), "13,50");
    EXPECT_TRUE(dlg.boxes().isEmpty());
}

TEST_F(SettingsDialogTest, PriceFactorThatIsNoNumberOrZeroIsRefused)
{
    auto f = open();
    f->dKoefPrice->selectAll();
    type(f->dKoefPrice, QStringLiteral("abc"));
    EXPECT_EQ(f->dKoefPrice->text(), "1"); // refused as typed
    f->dKoefPrice->selectAll();
    type(f->dKoefPrice, QStringLiteral("0"));
    // Nothing was stored before, so an empty value here shows that the 0 was held back.
    EXPECT_TRUE(section("Calc").value("dKoefPrice").isEmpty()); // 0 is not written
    // The 0 is still in the box, so these two characters complete it to 0,7. The text is stored as
    // typed, not as the rounded 1.
    type(f->dKoefPrice, QStringLiteral(",7"));
    EXPECT_EQ(section("Calc").value("dKoefPrice"), "0,7"); // rounds to 1
    f->dKoefPrice->selectAll();
    type(f->dKoefPrice, QStringLiteral("1000"));
    EXPECT_EQ(section("Calc").value("dKoefPrice"), "1000");

    // Left at 0: the box, and the stored factor back in the box.
    f->dKoefPrice->selectAll();
    // The typed 0 is not stored, so 1000 is still there to be put back once the box is left.
    type(f->dKoefPrice, QStringLiteral("0"));
    leave(f->dKoefPrice);
    ASSERT_EQ(dlg.boxes().size(), 1);
    EXPECT_EQ(dlg.last().text, "Укажите число, не равное нулю!");
    EXPECT_EQ(f->dKoefPrice->text(), "1000");
    EXPECT_EQ(section("Calc").value("dKoefPrice"), "1000");
}

TEST_F(SettingsDialogTest, EmptyVatRateIsReportedWhenLeft)
{
    auto f = open();
    // Enables the rate; a disabled box could not take the focus later in this test.
    f->cNDS->click();
    f->dNDS->clear();
    leave(f->dNDS);
    ASSERT_EQ(dlg.boxes().size(), 1);
    EXPECT_EQ(dlg.last().text, "Укажите числовое значение!");
    EXPECT_EQ(section("Calc").value("dNDS"), "");
    dlg.clear();

    // Focus moving on to another control of the dialog reformats the rate.
    f->show();
    // Real focus changes need a shown and active window, unlike leave(), which only delivers the
    // event.
    QApplication::setActiveWindow(f.get());
    f->dNDS->setFocus(Qt::TabFocusReason);
    type(f->dNDS, QStringLiteral("20"));
    f->bShowRUB->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(dlg.boxes().isEmpty());
    EXPECT_EQ(f->dNDS->text(), "20,00");
    EXPECT_EQ(section("Calc").value("dNDS"), "20,00");
}

TEST_F(SettingsDialogTest, ActivationInTheFrameRefillsFromTheStore)
{
    // Commands are registered globally, so they are cleared before the frame is built and again at
    // the end. The plain widget for "real" merely gives the frame another window to switch to.
    Clear_Commands();
    Register_Window(QStringLiteral("real"), [] { return new QWidget; });
    mdiMain frame;
    frame.show();
    QApplication::setActiveWindow(&frame);
    frame.Run_Command(QStringLiteral("Feat_Sys"));
    auto* f = qobject_cast<frmFeat*>(frame.Window_Of(QStringLiteral("Feat_Sys")));
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->bShowDopBB->isChecked());

    frame.Run_Command(QStringLiteral("real"));
    // Changed while the dialog is in the background; running its command again activates the same
    // window, which must then show the new value.
    Reg_Save(15, QStringLiteral("bShowDopBB"), QStringLiteral("0"));
    frame.Run_Command(QStringLiteral("Feat_Sys"));
    EXPECT_FALSE(f->bShowDopBB->isChecked());
    Clear_Commands();
}

// Needs the test database besides the store; the scripted dialogs come from DbTest, here through a
// pointer.
class UnitsTest : public ym::test::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Tb_EdI = QStringLiteral("dt105");
        // The IDs have gaps, so a position in the list cannot pass for a stored code: position 1
        // holds ID 4.
        base(QStringLiteral("db101.mdb"),
             QStringLiteral("CREATE TABLE dt105 (ID INTEGER, Pref TEXT COLLATE NOCASE, Koef REAL);"
                            "INSERT INTO dt105 VALUES (1, 'г', 1), (4, 'кг', 0.001), (7, 'шт', 1), (9, 'л', 0.001);"));
        Connect_Init();
        ASSERT_EQ(ConnectSet(QStringLiteral("db101.mdb"), QStringLiteral("dt105"), true), 1);
    }
    TempSettings settings;
};

TEST_F(UnitsTest, RecalculationUnitIsChosenFromTheUnitsTable)
{
    Reg_Save(15, QStringLiteral("lCodeReCalc"), QStringLiteral("7"));
    frmFeat f;
    f.Form_Activate();
    // While chkReCalc is clear the units are not loaded, and the stored 7 stays untouched.
    EXPECT_EQ(f.cEDI->count(), 0);

    f.chkReCalc->click();
    EXPECT_EQ(section("Calc").value("bReCalcPrice"), "1");
    ASSERT_EQ(f.cEDI->count(), 4);
    EXPECT_TRUE(f.cEDI->isEnabled());
    EXPECT_EQ(f.cEDI->currentText(), "шт");
    EXPECT_EQ(section("Calc").value("lCodeReCalc"), "7");

    // Emitted by hand in place of a pick by the user. The argument is a list position, and the
    // handler must store the ID behind it, 4.
    emit f.cEDI->activated(1);
    EXPECT_EQ(section("Calc").value("lCodeReCalc"), "4");

    // Clearing the box disables the list but keeps its rows and the stored code; ticking it again
    // selects by that code.
    f.chkReCalc->click();
    EXPECT_FALSE(f.cEDI->isEnabled());
    EXPECT_EQ(f.cEDI->count(), 4);
    EXPECT_EQ(section("Calc").value("lCodeReCalc"), "4");

    f.chkReCalc->click();
    EXPECT_EQ(f.cEDI->currentText(), "кг");
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // A stored unit that is not in the table preselects nothing.
    Reg_Save(15, QStringLiteral("lCodeReCalc"), QStringLiteral("99"));
    // The first click clears the box, the second ticks it and so selects by the stored code again.
    f.chkReCalc->click();
    f.chkReCalc->click();
    EXPECT_EQ(f.cEDI->currentIndex(), -1);
    EXPECT_EQ(section("Calc").value("lCodeReCalc"), "99");
}

TEST_F(UnitsTest, ChangedUnitsTableIsReportedAndTheListRefilled)
{
    Reg_Save(15, QStringLiteral("lCodeReCalc"), QStringLiteral("9"));
    frmFeat f;
    f.chkReCalc->click();
    ASSERT_EQ(f.cEDI->count(), 4);

    // Adds a fifth row to the table behind the open dialog, whose list still has four.
    ym::test::makeBase(baseDir(), QStringLiteral("db101.mdb"),
                       QStringLiteral("INSERT INTO dt105 VALUES (12, 'ц', 0.00001);"));
    emit f.cEDI->activated(0);
    ASSERT_EQ(dlg->boxes().size(), 1);
    // The message ends with the new and the old number of rows, 5 and 4. The pick at position 0 is
    // dropped: the list is refilled, the stored 9 selects its unit again, and ID 1 is not written.
    EXPECT_EQ(dlg->last().text, "База ед. измерений была модифицирована!\rПовторите действие\r5-4");
    EXPECT_EQ(f.cEDI->count(), 5);
    EXPECT_EQ(f.cEDI->currentText(), "л");
    EXPECT_EQ(section("Calc").value("lCodeReCalc"), "9");
}

} // namespace

TEST_F(SettingsDialogTest, TabFollowsTheLayoutFromTheTopCheckBox)
{
    auto f = open();
    QStringList order;
    QWidget* w = f->chkBrutto;
    // The focus chain is a ring, so the walk is bounded by a count. Widgets that Tab does not
    // reach, unnamed ones and Qt's internal ones are passed over without using up one of the eight
    // places.
    for (int i = 0; i < 200 && w && order.size() < 8; ++i, w = w->nextInFocusChain())
        if (w->focusPolicy() & Qt::TabFocus && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_"))
            order << w->objectName();
    EXPECT_EQ(order.mid(0, 8), (QStringList{"chkBrutto", "summ100bl", "sale1bl", "out", "ZavTit", "EconTit", "DirTit",
                                            "GlobalNac"}));
}
