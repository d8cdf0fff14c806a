#include "products/window/window_fixture.h"

#include "core/globals.h"
#include "core/registry.h"
#include "core/ui/mdimain.h"
#include "platform/settings/settings.h"
#include "products/prodbases.h"
#include "products/ui/cboprod.h"

#include <QDir>
#include <QHeaderView>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

using prodtest::ProdWindow;

// Positions of the navigation popup's items.
enum { navList = 1, navFirst, navBack, navForw, navEnd, navAdd = 7, navDel, navSave = 10 };

class ProductWindow : public ProdWindow {
protected:
    // The navigation popup as it was last shown: whether each of items 2 to 5 was enabled.
    QString navigation()
    {
        popups.queueDismiss();
        rightClick(w.get(), QPoint(w->width() - 5, 5));
        QString s;
        for (int i = navFirst; i <= navEnd; ++i)
            s += popups.last().items[i - 1].enabled ? '+' : '-';
        return s;
    }
    void choose(int item)
    {
        popups.queueChoice(item);
        rightClick(w.get(), QPoint(w->width() - 5, 5));
    }
};

TEST_F(ProductWindow, OpensOnTheFirstProductWithItsNamesAndLosses)
{
    frmProdNew& f = open();
    EXPECT_EQ(f.windowTitle(), "Продукты");
    ASSERT_EQ(list()->count(), 4);
    EXPECT_EQ(list()->item(3)->text(), "[без имени]");
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(control<QLineEdit>("txtFN")->text(), "Картофель");
    EXPECT_EQ(control<QLineEdit>("txtSN")->text(), "Картоф.");
    EXPECT_TRUE(control<QCheckBox>("chkSez")->isChecked());
    EXPECT_EQ(shownCode(), "1");
    EXPECT_EQ(column(grid("sgrMeh"), "nam01").size(), 12);
    EXPECT_EQ(grid("sgrMeh")->columnHeader("pot01"), "Сохранность");
    EXPECT_EQ(grid("sgrPrice")->columns(), 8);
    EXPECT_EQ(grid("sgrNac")->columns(), 3);
    EXPECT_EQ(navigation(), "--++");
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // The product without a full name shows an empty box; the last one disables the way on.
    list()->setCurrentRow(3);
    EXPECT_EQ(control<QLineEdit>("txtFN")->text(), "");
    EXPECT_EQ(shownCode(), "4");
    EXPECT_EQ(navigation(), "++--");
    choose(navBack);
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(control<QLineEdit>("txtFN")->text(), "Мука пшеничная");
    EXPECT_FALSE(control<QCheckBox>("chkSez")->isChecked()); // l72 Null
    EXPECT_EQ(column(grid("sgrMeh"), "nam01"), QStringList{"(стандартн.)"});
    choose(navFirst);
    EXPECT_EQ(shownCode(), "1");
    choose(6); // a separator: nothing to choose, no box
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(ProductWindow, AddRenameDeleteAndAddAgainNeverReusesACode)
{
    frmProdNew& f = open();
    auto* fn = control<QLineEdit>("txtFN");
    auto* sn = control<QLineEdit>("txtSN");

    control<QPushButton>("cmdAdd")->click();
    ASSERT_EQ(list()->count(), 5);
    EXPECT_EQ(list()->currentRow(), 4);
    EXPECT_EQ(shownCode(), "10"); // above the price row of deleted product 9
    EXPECT_EQ(fn->text(), "Новый продукт");
    EXPECT_TRUE(fn->hasFocus());
    EXPECT_EQ(fn->selectedText(), "Новый продукт");

    // Typing replaces the selected text; leaving the box for another control saves both names.
    type(fn, "Сыр \"Тильзитер\" = 45%");
    EXPECT_TRUE(control<QPushButton>("cmdUpdate")->isEnabled());
    focus(sn);
    EXPECT_EQ(product(10, "Имя2").toString(), "Сыр \"Тильзитер\" = 45%");
    EXPECT_EQ(list()->item(4)->text(), "Сыр \"Тильзитер\" = 45%");
    EXPECT_FALSE(control<QPushButton>("cmdUpdate")->isEnabled());
    type(sn, "Сыр");
    // Focus taken by another program or a popup saves nothing.
    QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(sn, &away);
    EXPECT_EQ(product(10, "Имя").toString(), "Новый продукт");
    focus(list());
    EXPECT_EQ(product(10, "Имя").toString(), "Сыр");

    // Delete asks by the full name; No keeps it, Yes removes it and shows the first product.
    calc("INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (10, 1, 500, 1);");
    dlg->queueAnswer(ym::ui::vbNo);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(dlg->last().text, "Удалить продукт - 'Сыр \"Тильзитер\" = 45%' ?");
    EXPECT_EQ(list()->count(), 5);
    dlg->queueAnswer(ym::ui::vbYes);
    choose(navDel);
    EXPECT_EQ(list()->count(), 4);
    EXPECT_EQ(list()->currentRow(), 0);
    EXPECT_EQ(shownCode(), "1");
    EXPECT_EQ(product(10, "Имя").toString(), "<missing>");

    QTest::keyClick(list(), Qt::Key_Insert);
    EXPECT_EQ(shownCode(), "11");
    EXPECT_EQ(list()->count(), 5);
    (void)f;
}

TEST_F(ProductWindow, ANameLongerThanADocumentCellHoldsIsRefusedNotCut)
{
    open();
    auto* fn = control<QLineEdit>("txtFN");
    auto* sn = control<QLineEdit>("txtSN");
    focus(fn);
    fn->selectAll();
    fn->insert(QString(39000, QChar(u'щ'))); // pasted
    EXPECT_EQ(fn->text().size(), 39000);
    focus(sn);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Полное наименование продукта длиннее 32767 символов (39000): столько не вмещает "
                                "ячейка документа.\rСократите наименование.");
    EXPECT_EQ(product(1, "Имя2").toString(), "Картофель");
    EXPECT_EQ(fn->text().size(), 39000); // kept for shortening

    // Up to the limit a name is stored whole.
    fn->selectAll();
    fn->insert(QString(32767, QChar(u'щ')));
    focus(fn);
    EXPECT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(product(1, "Имя2").toString().size(), 32767);
}

TEST_F(ProductWindow, DeletingAProductOfARecipeSaysWhereItIsUsed)
{
    open();
    list()->setCurrentRow(2); // Мука: a recipe line and a stored menu
    dlg->queueAnswer(ym::ui::vbNo);
    control<QPushButton>("cmdDel")->click();
    EXPECT_EQ(dlg->last().text, "Продукт используется в рецептурах (строк: 1) и в сохраненных меню (строк: 1).\r"
                                "Удалить продукт - 'Мука пшеничная' ?");
    EXPECT_EQ(dlg->last().buttons(), ym::ui::vbYesNo);
    EXPECT_EQ(product(3, "Имя").toString(), "Мука");
}

TEST_F(ProductWindow, AnEmptyTableOpensEmptyAndAddWorks)
{
    prod("DELETE FROM dt010;");
    frmProdNew& f = open();
    EXPECT_EQ(list()->count(), 0);
    EXPECT_FALSE(control<QLineEdit>("txtFN")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("cmdDel")->isEnabled());
    EXPECT_FALSE(grid("sgrMeh")->isEnabled());
    EXPECT_EQ(navigation(), "----");
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_TRUE(dlg->boxes().isEmpty());

    f.cmdAdd_Click();
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(shownCode(), "10");
    EXPECT_TRUE(grid("sgrMeh")->isEnabled());
    EXPECT_EQ(navigation(), "----");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(ProductWindow, CtrlArrowsAndTypeAheadMoveThroughTheList)
{
    open();
    auto* fn = control<QLineEdit>("txtFN");
    focus(fn);
    QTest::keyClick(fn, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(fn->text(), "Морковь столовая");
    QTest::keyClick(fn, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(fn, Qt::Key_Up, Qt::ControlModifier); // on the first: nothing
    EXPECT_EQ(list()->currentRow(), 0);

    focus(list());
    type(list(), "мук");
    EXPECT_EQ(list()->currentRow(), 2);
    EXPECT_EQ(control<QLabel>("lFind")->text(), "Мук");
    EXPECT_EQ(fn->text(), "Мука пшеничная");
    QTest::keyClick(list(), Qt::Key_Escape);
    EXPECT_EQ(control<QLabel>("lFind")->text(), "");
    EXPECT_EQ(list()->currentRow(), 0);
    // "ль": Картофель, then Down to the next entry holding it, Морковь столовая.
    type(list(), "ль");
    EXPECT_EQ(list()->currentRow(), 0);
    QTest::keyClick(list(), Qt::Key_Down);
    EXPECT_EQ(list()->currentRow(), 1);
    focus(control<QLineEdit>("txtSN"));
    focus(list()); // a new visit starts a new search
    EXPECT_EQ(control<QLabel>("lFind")->text(), "");
}

TEST_F(ProductWindow, LossesInTheYieldDisplayAndTheirPopup)
{
    Reg_Save(15, "boolProcUseInBase", "False");
    open();
    auto* meh = grid("sgrMeh");
    EXPECT_EQ(meh->columnHeader("pot01"), "Выход, г");
    list()->setCurrentRow(2); // Мука: the lone standard row, 90 kept
    EXPECT_EQ(column(meh, "pot01"), QStringList{"111,11"});
    EXPECT_FALSE(meh->startEdit(1, "nam01"));
    edit(meh, 1, "pot01", "125");
    EXPECT_DOUBLE_EQ(product(3, "Out").toDouble(), 80);
    EXPECT_EQ(column(meh, "pot01"), QStringList{"125"}); // as typed until the next fill

    // Refused in the field's words: a yield under 100 g, typed texts that are no number and a
    // pasted one; nothing is written. A decimal point is a point.
    edit(meh, 1, "pot01", "50");
    EXPECT_EQ(dlg->last().title, "Механическая обработка");
    EXPECT_EQ(column(meh, "pot01"), QStringList{"125,00"});
    for (const char* bad : {"-x.", "12,5г"}) {
        edit(meh, 1, "pot01", bad);
        EXPECT_EQ(dlg->last().text, "Выход должен быть числом граммов, например 125") << bad;
    }
    ASSERT_TRUE(meh->startEdit(1, "pot01"));
    auto* editor = control<QLineEdit>("txtEdit2");
    editor->setText("1-2");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(dlg->boxes().size(), 4);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_DOUBLE_EQ(product(3, "Out").toDouble(), 80);
    edit(meh, 1, "pot01", "125.5");
    EXPECT_NEAR(product(3, "Out").toDouble(), 100 / 125.5 * 100, 1e-9);
    edit(meh, 1, "pot01", "125");

    // The popup: Add makes two variants, Delete (the key) leaves the other one standard.
    popups.queueChoice(1);
    rightClick(meh->table());
    EXPECT_EQ(column(meh, "nam01"), (QStringList{"потери", "очистка"}));
    meh->setSelected(1, 1);
    QTest::keyClick(meh->table(), Qt::Key_Delete);
    EXPECT_EQ(column(meh, "nam01"), QStringList{"(стандартн.)"});
    EXPECT_DOUBLE_EQ(product(3, "Out").toDouble(), 100);
    popups.queueDismiss();
    rightClick(meh->table());
    EXPECT_FALSE(popups.last().items[1].enabled);
    EXPECT_FALSE(popups.last().items[2].enabled);

    // A seasonal product: a yield per month, fixed month names, no popup, Delete does nothing.
    list()->setCurrentRow(0);
    EXPECT_EQ(column(meh, "pot01").mid(0, 2), (QStringList{"163,93", "161,29"})); // 61 and 62 kept
    edit(meh, 3, "pot01", "125");
    EXPECT_DOUBLE_EQ(product(1, "Потери3").toDouble(), 80);
    const int shown = int(popups.shown().size());
    rightClick(meh->table());
    EXPECT_EQ(popups.shown().size(), shown);
    meh->setSelected(1, 1);
    QTest::keyClick(meh->table(), Qt::Key_Delete);
    EXPECT_EQ(meh->rows(), 12);
    EXPECT_FALSE(meh->startEdit(1, "nam01"));
}

TEST_F(ProductWindow, RenamingAndTickingTheSeasonalBox)
{
    open();
    list()->setCurrentRow(1); // Морковь: three variants
    auto* meh = grid("sgrMeh");
    edit(meh, 2, "nam01", "");
    EXPECT_EQ(column(meh, "nam01"), (QStringList{"очистка", "соломка"}));
    edit(meh, 2, "nam01", "кубики");
    EXPECT_EQ(product(2, "Список2").toString(), "кубики");
    edit(meh, 1, "pot01", "72.5"); // a point is the decimal point: never 725
    EXPECT_DOUBLE_EQ(product(2, "Потери1").toDouble(), 72.5);
    EXPECT_TRUE(dlg->boxes().isEmpty());
    edit(meh, 1, "pot01", "85");
    EXPECT_DOUBLE_EQ(product(2, "Потери1").toDouble(), 85);

    control<QCheckBox>("chkSez")->click();
    EXPECT_EQ(product(2, "l72").toInt(), 1);
    EXPECT_EQ(meh->rows(), 12);
    EXPECT_EQ(column(meh, "pot01").mid(0, 2), (QStringList{"85,00", "70,00"}));
}

TEST_F(ProductWindow, ASwitchedProductBaseNeverGetsTheOldProductsNames)
{
    Path_DopBP = "dop_bp";
    QDir(baseDir()).mkpath(Path_DopBP);
    ym::test::makeBase(baseDir() + "/dop_bp", "opt.mdb",
                       prodtest::productsSql() + "UPDATE dt010 SET \"Имя2\" = 'опт ' || \"Имя2\";");
    open();
    auto* fn = control<QLineEdit>("txtFN");
    focus(fn);
    type(fn, "Старое имя");

    // Another window switches the product base while the box holds the old product's name.
    Set_Dop_Prod_Base("opt.mdb");
    Prod_Load();
    focus(control<QLineEdit>("txtSN"));
    EXPECT_EQ(product(1, "Имя2").toString(), "опт Картофель");

    // Coming back to the window shows the new base.
    w->Form_Activate();
    EXPECT_EQ(fn->text(), "опт Картофель");
    EXPECT_EQ(list()->item(0)->text(), "опт Картофель");

    // The list's popup switches back; the base in use is ticked.
    popups.queueChoice("mn1");
    rightClick(list());
    ASSERT_EQ(popups.last().items.size(), 2);
    EXPECT_TRUE(popups.last().items[1].checked);
    EXPECT_EQ(popups.last().items[1].caption, "opt.mdb");
    EXPECT_EQ(list()->item(0)->text(), "Картофель");
    EXPECT_EQ(fn->text(), "Картофель");
    EXPECT_EQ(File_Prod, "db011.MDB");
}

// Ctrl+Up and Ctrl+Down move the list from a name box: what was typed there is stored first,
// for the product it was typed for.
TEST_F(ProductWindow, NamesTypedAreStoredBeforeCtrlUpOrDownMovesTheList)
{
    struct Case {
        const char* box;
        Qt::Key key;
        int shownAfter;
        const char* field;
    };
    const Case cases[] = {{"txtFN", Qt::Key_Down, 3, "Имя2"}, {"txtSN", Qt::Key_Up, 1, "Имя"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        open();
        list()->setCurrentRow(1); // Морковь, code 2
        auto* box = control<QLineEdit>(c.box);
        const QString entry = list()->item(1)->text();
        focus(box);
        type(box, "Свёкла");
        QTest::keyClick(box, c.key, Qt::ControlModifier);
        EXPECT_EQ(shownCode(), QString::number(c.shownAfter));
        EXPECT_EQ(product(2, c.field).toString(), "Свёкла");
        EXPECT_EQ(list()->item(1)->text(), c.box == QLatin1String("txtFN") ? QString("Свёкла") : entry);
        EXPECT_NE(box->text(), "Свёкла"); // the box shows the product moved to
    }
    // On the last entry Ctrl+Down moves nothing, and the typed name stays in the box.
    list()->setCurrentRow(3);
    auto* fn = control<QLineEdit>("txtFN");
    focus(fn);
    type(fn, "Соль");
    QTest::keyClick(fn, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(shownCode(), "4");
    EXPECT_EQ(fn->text(), "Соль");
    EXPECT_NE(product(4, "Имя2").toString(), "Соль");
}

// A base file whose name holds "&" is listed as it is spelt (no access letter) and chosen by
// the name its item carries.
TEST_F(ProductWindow, ABaseFileWithAnAmpersandIsListedAsSpeltAndChosen)
{
    Path_DopBP = "dop_bp";
    QDir(baseDir()).mkpath(Path_DopBP);
    ym::test::makeBase(baseDir() + "/dop_bp", "a&b.mdb", prodtest::productsSql());
    open();
    // What a menu shows of a caption: "&&" is one "&", a lone "&" marks the next letter.
    const auto shown = [](const QString& caption) {
        QString out;
        for (qsizetype i = 0; i < caption.size(); ++i) {
            if (caption[i] == '&' && i + 1 < caption.size())
                ++i; // "&&" gives "&", "&x" gives x
            out += caption[i];
        }
        return out;
    };
    popups.queueDismiss();
    rightClick(list());
    int at = 0;
    QStringList captions;
    for (int i = 0; i < popups.last().items.size(); ++i) {
        captions << shown(popups.last().items[i].caption);
        if (captions.last() == "a&b.mdb")
            at = i + 1;
    }
    ASSERT_GT(at, 0) << captions.join(", ").toStdString();
    EXPECT_EQ(captions.first(), "(Стандартная)");
    popups.queueChoice(at);
    rightClick(list());
    EXPECT_EQ(File_Prod, "dop_bp/a&b.mdb");
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(ProductWindow, ThePickerFindsAProductByAnyPartOfItsName)
{
    open();
    choose(navList);
    cboProd* picker = w->Picker();
    ASSERT_NE(picker, nullptr);
    QListWidget* items = picker->list;
    EXPECT_EQ(items->count(), 4);
    EXPECT_EQ(items->currentItem() ? items->currentItem()->isSelected() : false, false);

    type(items, "ков");
    EXPECT_EQ(items->currentRow(), 1);
    EXPECT_EQ(picker->lblBuff->text(), "Ков");
    type(items, "zz"); // found nowhere: the selection stays
    EXPECT_EQ(items->currentRow(), 1);
    QTest::keyClick(items, Qt::Key_Backspace);
    QTest::keyClick(items, Qt::Key_Backspace);
    type(items, "без");
    EXPECT_EQ(picker->lblBuff->text(), "Ковбез");
    QTest::keyClick(items, Qt::Key_Escape); // clears the text, the first item is selected
    EXPECT_EQ(picker->lblBuff->text(), "");
    EXPECT_EQ(items->currentRow(), 0);
    type(items, "имен");
    EXPECT_EQ(items->currentRow(), 3); // "[без имени]"
    QTest::keyClick(items, Qt::Key_Return);
    EXPECT_EQ(shownCode(), "4");
    EXPECT_EQ(list()->currentRow(), 3);
    EXPECT_EQ(navigation(), "++--");
    QApplication::processEvents(QEventLoop::AllEvents); // the closed picker goes
    EXPECT_EQ(w->Picker(), nullptr);

    // Closed in any other way than by a choice or a click into the program, it chooses nothing.
    choose(navList);
    picker = w->Picker();
    type(picker->list, "мор");
    picker->close();
    QApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(w->Picker(), nullptr);
    EXPECT_EQ(shownCode(), "4");

    // A click into the product window shows the picker's item; the navigation stays as it was.
    choose(navList);
    picker = w->Picker();
    type(picker->list, "мор");
    // Through the window system, which hands the press to the open picker first.
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, QPoint(w->width() - 5, 5));
    QApplication::processEvents(QEventLoop::AllEvents);
    EXPECT_EQ(w->Picker(), nullptr);
    EXPECT_EQ(shownCode(), "2");
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_EQ(navigation(), "++--");
}

TEST_F(ProductWindow, TheCommandOpensTheWindowInTheFrameAndItKeepsItsPlacement)
{
    Clear_Commands();
    Register_frmProdNew();
    mdiMain frame;
    frame.resize(1300, 800);
    frame.show();
    QApplication::setActiveWindow(&frame);
    ASSERT_TRUE(frame.Command_Action("base_prod")->isEnabled());
    EXPECT_EQ(frame.Command_Action("base_prod")->shortcut(), QKeySequence(Qt::Key_F2));
    ASSERT_TRUE(frame.Run_Command("base_prod"));
    QApplication::processEvents(); // the placement is restored once the frame has placed the window
    QMdiSubWindow* sub = frame.Sub_Window_Of("base_prod");
    ASSERT_NE(sub, nullptr);
    EXPECT_GE(sub->widget()->width(), 1000);
    sub->setGeometry(30, 40, 900, 500);
    auto* meh = sub->widget()->findChild<ym::ui::Grid*>("sgrMeh");
    meh->table()->horizontalHeader()->resizeSection(0, 140);
    EXPECT_EQ(ym::settings::GetSetting(Reg_App_Name, "Продукты", "pcl1"), "140");
    // The user moves the rules' outlet column to the end.
    auto* rules = sub->widget()->findChild<ym::ui::Grid*>("sgrNac");
    rules->table()->horizontalHeader()->moveSection(0, 2);
    EXPECT_EQ(ym::settings::GetSetting(Reg_App_Name, "Продукты", "sgrNacCol1Order"), "3");
    sub->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(frame.Sub_Window_Of("base_prod"), nullptr);

    ASSERT_TRUE(frame.Run_Command("base_prod"));
    QApplication::processEvents();
    sub = frame.Sub_Window_Of("base_prod");
    EXPECT_EQ(sub->geometry(), QRect(30, 40, 900, 500));
    EXPECT_EQ(sub->widget()->findChild<ym::ui::Grid*>("sgrMeh")->columnWidth(1), 140);
    EXPECT_EQ(sub->widget()->findChild<ym::ui::Grid*>("sgrNac")->columnOrder("nam01"), 3);
    EXPECT_EQ(sub->widget()->findChild<ym::ui::Grid*>("sgrNac")->columnOrder("nac01"), 1);
    // Ctrl+F4 closes it (the child window's own shortcut).
    auto* products = sub->widget()->findChild<QListWidget*>("lProds");
    focus(products);
    QTest::keyClick(products, Qt::Key_F4, Qt::ControlModifier);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frame.Sub_Window_Of("base_prod"), nullptr);

    // Without a product base the window does not open.
    Conn_Prod = -1;
    frame.Run_Command("base_prod");
    EXPECT_EQ(dlg->last().text, "Не обнаружена база продуктов в системе!");
    EXPECT_EQ(frame.Sub_Window_Of("base_prod"), nullptr);
    Clear_Commands();
}

} // namespace
