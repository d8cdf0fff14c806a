#include "menu_fixture.h"

#include "core/globals.h"
#include "prices/prices.h"
#include "core/registry.h"
#include "menu/ui/frmmenu.h"
#include "platform/db/database.h"
#include "platform/dialogs/dialogs.h"
#include "platform/settings/settings.h"
#include "platform/ui/listview.h"
#include "platform/ui/popup.h"
#include "platform/values/values.h"
#include "model/composition.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

using ym::ui::Popup;
using ym::ui::Tree;

namespace {

// The window with "Картофельное пюре" (potato, milk, butter, salt) in the
// breakfast and "Чай с сахаром" in the lunch, and the popups answered by the test.
class MenuPopups : public menutest::MenuWindow {
protected:
    void SetUp() override
    {
        MenuWindow::SetUp();
        f = open();
        add(*f, "Картофельное пюре", "bl_garn", 1);
        add(*f, "Чай с сахаром", "bl_drink", 2);
        for (const char* key : {"mmn0001", "smn00010001", "blu00010001"})
            Tree::setExpanded(f->trvMenu->node(key), true);
    }
    void TearDown() override
    {
        f.reset();
        MenuWindow::TearDown();
    }
    QTreeWidget* view() const { return f->trvMenu->widget(); }
    // A right click on the node, as the user makes it (the press selects the node).
    void rightClick(const QString& key)
    {
        Tree::Node n = f->trvMenu->node(key);
        ASSERT_NE(n, nullptr) << key.toStdString();
        view()->scrollToItem(n);
        // Near the text's start: a long text runs past the viewport's right edge.
        const QRect r = view()->visualItemRect(n);
        QTest::mouseClick(view()->viewport(), Qt::RightButton, {}, QPoint(r.left() + 10, r.center().y()));
    }
    void press(const QString& key, Qt::Key k)
    {
        if (key.isEmpty())
            f->trvMenu->select(nullptr);
        else
            select(f->trvMenu, key);
        view()->setFocus();
        QTest::keyClick(view(), k);
    }
    // The enabled flag of an item of the popup shown last, by its key.
    bool shownEnabled(const QString& key) const
    {
        for (const Popup::Item& i : popups.last().items)
            if (i.key == key)
                return i.enabled;
        ADD_FAILURE() << "no item " << key.toStdString();
        return false;
    }
    static QString dishText(frmMenu& f, const QString& key) { return Tree::text(f.trvMenu->node(key)); }
    static clsProds& Comp_Line(int id, int n) { return *Menu_Sostav(id).Item(n)->clsProds(); }
    int inputs() const
    {
        int n = 0;
        for (const auto& b : dlg->boxes())
            n += b.kind == "input";
        return n;
    }

    std::unique_ptr<frmMenu> f;
    ym::ui::ScriptedPopups popups;
};

TEST_F(MenuPopups, ComposedMenuPopupHasItsItemsAndEnablesTheCorrectionsByNode)
{
    rightClick("blu00010001");
    ASSERT_EQ(popups.shown().size(), 1);
    EXPECT_EQ(popups.last().owner, f->trvMenu);
    QStringList items;
    for (const Popup::Item& i : popups.last().items)
        items << QString("%1|%2|%3|%4|%5").arg(i.caption, i.help).arg(i.parent).arg(i.enabled).arg(i.key);
    // As built: the "&Word" items greyed, the purchase order without its template greyed.
    EXPECT_EQ(items, (QStringList{
                         "&Сохранить|Сохранить меню в базу|0|1|",
                         "&Экспорт меню|Экспорт меню|0|1|",
                         "&Excel|в Excel|2|1|",
                         "&Word|в Word|2|0|",
                         "&в один бланк||2|1|exp_one_file",
                         "&Очистить|Очистить составленное меню|0|1|Clear_menu",
                         "-||0|1|",
                         "&Экспорт калькуляции|Экспорт меню|0|1|",
                         "&Excel|в Excel|8|1|",
                         "&Word|в Word|8|0|",
                         "Экспорт &всей калькуляции|Экспорт меню|0|1|CalcAll",
                         "&Excel|в Excel|11|1|CalcAllExcel",
                         "&в Excel (одна книга)|в Excel (одна книга)|11|1|CalcAllInOneBook",
                         "&Word|в Word|11|0|",
                         "&в папку|в папку|11|1|CalcAllInFld",
                         "-||0|1|",
                         "Корректировка цены||0|1|CorPrice",
                         "&Экспорт выбранного меню|Экспорт меню|0|1|SelMenu",
                         "&Excel|в Excel|18|1|SelMenuEx",
                         "-||0|1|",
                         "Исправление цены продукта||0|0|Price_Prod_Correct",
                         "Расчет продуктов||0|1|GetVed",
                         "Расчет продуктов выбранного меню||0|1|GetVedSel",
                         "-||0|1|",
                         "Изменение выхода||0|1|ReCalcOut",
                         "Наряд на закупку||0|0|naryad",
                     }));
    EXPECT_FALSE(f->cPMenu->officeXP());
    EXPECT_FALSE(f->cPMenu->gradientHighlight());

    // Each kind of node, by the right button; the context-menu key on the node selected shows
    // the same popup at the tree's corner.
    struct Case {
        const char* key;
        bool product, dish;
    };
    for (const Case& c : {Case{"pro00010001", true, false}, Case{"blu00010001", false, true},
                          Case{"smn00010001", false, false}, Case{"mmn0002", false, false}}) {
        SCOPED_TRACE(c.key);
        rightClick(c.key);
        EXPECT_EQ(Tree::key(f->trvMenu->selected()), c.key);
        EXPECT_EQ(shownEnabled("Price_Prod_Correct"), c.product);
        EXPECT_EQ(shownEnabled("CorPrice"), c.dish);
        EXPECT_EQ(shownEnabled("ReCalcOut"), c.dish);
        EXPECT_TRUE(shownEnabled("Clear_menu"));
        QTest::keyClick(view(), Qt::Key_Menu);
        EXPECT_EQ(popups.last().screenPos, f->trvMenu->mapToGlobal(QPoint(0, 0)));
        EXPECT_EQ(shownEnabled("CorPrice"), c.dish);
    }
    // With nothing selected the corrections are greyed too.
    const int shown = int(popups.shown().size());
    f->trvMenu->select(nullptr);
    QTest::keyClick(view(), Qt::Key_Menu);
    ASSERT_EQ(popups.shown().size(), shown + 1);
    EXPECT_FALSE(shownEnabled("CorPrice") || shownEnabled("ReCalcOut") || shownEnabled("Price_Prod_Correct"));
    // Shift+F10 is the context-menu key too.
    QTest::keyClick(view(), Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(popups.shown().size(), shown + 2);
    EXPECT_EQ(popups.last().screenPos, f->trvMenu->mapToGlobal(QPoint(0, 0)));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

TEST_F(MenuPopups, ChosenItemsRunTheirCommandsAndHeadersNothing)
{
    // Headers, separators, the "&Word" items, the greyed purchase order: nothing runs.
    popups.queueChoice(2);
    popups.queueChoice(10);
    rightClick("mmn0001");
    rightClick("mmn0001");
    for (int item : {2, 4, 7, 8, 10, 11, 14, 16, 18, 20, 24, 26, 0, 27})
        f->cPMenu_Click(item);
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // "&Очистить" asks first.
    dlg->queueAnswer(ym::ui::vbNo);
    popups.queueChoice("Clear_menu");
    rightClick("mmn0001");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Активное меню удалится,\rпродолжить?");
    EXPECT_EQ(lines(1).size(), 1);

    // "&Сохранить" stores the menus with dishes.
    dlg->clear();
    popups.queueChoice(1);
    rightClick("mmn0001");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "В меню: Ужин\rнет рецептур");
    EXPECT_FALSE(f->Unsaved());

    // "Корректировка цены" on the dish: its price becomes the typed one and it stays selected.
    dlg->clear();
    dlg->queueInput(QString("99,5"));
    popups.queueChoice("CorPrice");
    rightClick("blu00010001");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Введите стоимость готового изделия:");
    EXPECT_TRUE(dishText(*f, "blu00010001").startsWith("Картофельное пюре [99,50] ")) << dishText(*f, "blu00010001").toStdString();
    EXPECT_EQ(Tree::key(f->trvMenu->selected()), "blu00010001");
    EXPECT_TRUE(f->Unsaved());
}

TEST_F(MenuPopups, EachKeyRunsItsCommandOnce)
{
    struct Case {
        const char* name;
        const char* key; // "" for no node selected
        Qt::Key k;
        const char* prompt; // the prompt the key opens; nullptr for none
        int dishesLeft;     // in both menus
        const char* box = nullptr; // the message the key shows; nullptr for none
    };
    const Case cases[] = {
        {"Enter on a product line", "pro00010001", Qt::Key_Return, "Введите новую цену за кг", 2},
        {"Enter on a dish line", "blu00010001", Qt::Key_Enter, "Введите стоимость готового изделия:", 2},
        {"Space on a dish line", "blu00010001", Qt::Key_Space, "Введите новый выход", 2},
        {"Enter on a group", "smn00010001", Qt::Key_Return, nullptr, 2},
        {"Enter on a menu", "mmn0001", Qt::Key_Return, nullptr, 2},
        {"Space on a product line", "pro00010001", Qt::Key_Space, nullptr, 2},
        {"Delete on a product line", "pro00010001", Qt::Key_Delete, nullptr, 2},
        {"Delete on a group", "smn00010001", Qt::Key_Delete, nullptr, 2},
        {"Enter with nothing selected", "", Qt::Key_Return, nullptr, 2},
        {"Space with nothing selected", "", Qt::Key_Space, nullptr, 2},
        {"Delete with nothing selected", "", Qt::Key_Delete, nullptr, 2, "Нужно выбрать пункт меню для удаления"},
        {"Backspace with nothing selected", "", Qt::Key_Backspace, nullptr, 2, "Нужно выбрать пункт меню для удаления"},
        {"Delete on a dish line", "blu00020002", Qt::Key_Delete, nullptr, 1},
        {"Backspace on a dish line", "blu00010001", Qt::Key_Backspace, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dlg->clear();
        press(c.key, c.k); // every prompt cancelled
        if (c.prompt) {
            ASSERT_GE(dlg->boxes().size(), 1);
            EXPECT_EQ(inputs(), 1);
            EXPECT_EQ(dlg->boxes()[0].text, c.prompt);
        } else if (c.box) {
            ASSERT_EQ(dlg->boxes().size(), 1);
            EXPECT_EQ(dlg->last().text, c.box);
            EXPECT_EQ(inputs(), 0);
        } else {
            EXPECT_TRUE(dlg->boxes().isEmpty()) << dlg->last().text.toStdString();
        }
        EXPECT_EQ(lines(1).size() + lines(2).size(), c.dishesLeft);
    }
    EXPECT_TRUE(popups.shown().isEmpty());
}

TEST_F(MenuPopups, ProductPriceTypedIsStoredAndTheDishesFollowIt)
{
    // Potato for the canteen: 38 a kilogram, its rule of 2 %, the canteen's 15 %.
    const double before = Get_Price_Prod(0, 1, true, 1, false);
    EXPECT_NEAR(before, 38 * 1.02 * 1.15, 1e-9);
    dlg->queueInput(QString("50"));
    press("pro00010001", Qt::Key_Return);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().title, "Корректировка цены в меню");
    double offered = 0; // the price per kilogram, mark-ups included
    ASSERT_TRUE(ym::parseNumber(dlg->last().defaultText, offered));
    EXPECT_NEAR(offered, before, 1e-9);
    EXPECT_NEAR(Get_Price_Prod(0, 1, true, 1, false), 50, 1e-9);
    EXPECT_NEAR(Comp_Line(1, 1).En(), 50 * 0.001 * Comp_Line(1, 1).Brutto(), 1e-9);
    EXPECT_TRUE(Tree::text(f->trvMenu->node("pro00010001")).contains(ym::formatNumber(Comp_Line(1, 1).En(), 3)));
    EXPECT_TRUE(f->Unsaved());
    // The rule was rewritten, not added.
    EXPECT_EQ(ym::db::Database::open(calcPath)->scalar("SELECT count(*) FROM dt102 WHERE KodProd = 1 AND ID_Real = 1").toInt(), 1);

    // With a second dairy's row milk has no single price (0 in the menu): refused before the prompt.
    ym::db::executeScript(calcPath, "INSERT INTO dt102 (KodProd, ID_Sel, Price, Nac, EdI) VALUES (15, 1, 98, 5, 4)", false);
    dlg->clear();
    press("pro00010002", Qt::Key_Return);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("У продукта «Молоко питьевое 3,2%» строк цен: 2.")) << dlg->last().text.toStdString();

    // No outlet chosen: said, and no prompt.
    f->cboReal->setCurrentIndex(-1);
    dlg->clear();
    press("pro00010001", Qt::Key_Return);
    EXPECT_EQ(inputs(), 0);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Ошибка, точка реализации отсутствует в списке");
    EXPECT_NEAR(Get_Price_Prod(0, 1, true, 1, false), 50, 1e-9);
}

TEST_F(MenuPopups, YieldTypedScalesTheDish)
{
    const double brutto = Comp_Line(1, 1).Brutto();
    dlg->queueInput(QString("150/150"));
    press("blu00010001", Qt::Key_Space);
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().defaultText, "150");
    EXPECT_EQ(lines(1).size(), 1);
    EXPECT_EQ(Menu_Rations(1).colBludo()->Item(1)->clsProds()->out(), "300");
    EXPECT_DOUBLE_EQ(Comp_Line(1, 1).Brutto(), brutto * 2);
    EXPECT_TRUE(dishText(*f, "blu00010001").endsWith("[300]")) << dishText(*f, "blu00010001").toStdString();
}

TEST_F(MenuPopups, PortionsListHasItsPopup)
{
    f->tsMenu->setCurrentIndex(1);
    ASSERT_GT(f->lProds->rows(), 0);
    QTreeWidget* list = f->lProds->widget();
    QTest::mouseClick(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(popups.shown().size(), 1);
    EXPECT_EQ(popups.last().owner, f->lProds);
    ASSERT_EQ(popups.last().items.size(), 1);
    EXPECT_EQ(popups.last().items[0].caption, "&Сохранить в учете");
    EXPECT_EQ(popups.last().items[0].key, "AddInCalc");
    EXPECT_TRUE(popups.last().items[0].enabled);
    // The context-menu key shows it at the list's corner; with an empty list it is greyed.
    f->lProds->clear();
    QTest::keyClick(list, Qt::Key_Menu);
    ASSERT_EQ(popups.shown().size(), 2);
    EXPECT_EQ(popups.last().screenPos, f->lProds->mapToGlobal(QPoint(0, 0)));
    EXPECT_FALSE(popups.last().items[0].enabled);
}

// Each document item reaches its own document, here each stopped by what it lacks (the
// templates) or by the folder dialog, and the write-off; the documents' own tests show
// what they write.
TEST_F(MenuPopups, DocumentItemsRunTheirDocuments)
{
    const QString folder = Path_Bases + "/" + Path_Shablon + "/";
    struct Case {
        const char* item; // key, or the index of a keyless item
        int index;
        QStringList boxes; // the start of each box shown
    };
    const QStringList cards = {"Нет шаблона калькуляции: " + folder + "calc.xltx",
                               "Составлено калькуляционных карт: 0 из 2."};
    const Case cases[] = {
        {"", 3, {"Не удалось открыть шаблон меню: " + folder + "menucalc.xltx"}},
        {"exp_one_file", 0, {"Не удалось открыть шаблон меню: " + folder + "menucalc.xltx"}},
        {"", 9, {cards[0]}},
        {"CalcAllExcel", 0, cards},
        {"CalcAllInOneBook", 0, cards},
        {"CalcAllInFld", 0, {"Выберите папку для сохранения всех калькуляционных карт"}},
        {"SelMenuEx", 0, {"Не удалось открыть шаблон меню: " + folder + "menucalc.xltx"}},
        {"GetVed", 0, {"Не найден шаблон ведомости: " + folder + "svod_calc.xltx"}},
        {"GetVedSel", 0, {"Не найден шаблон ведомости: " + folder + "svod_calc.xltx"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item[0] ? c.item : std::to_string(c.index).c_str());
        dlg->clear();
        if (c.index)
            popups.queueChoice(c.index);
        else
            popups.queueChoice(QString(c.item));
        rightClick("blu00010001");
        ASSERT_EQ(dlg->boxes().size(), c.boxes.size());
        for (int i = 0; i < c.boxes.size(); ++i)
            EXPECT_TRUE(dlg->boxes()[i].text.startsWith(c.boxes[i])) << dlg->boxes()[i].text.toStdString();
    }
    EXPECT_EQ(lines(1).size() + lines(2).size(), 2); // no document changes the composition

    // The write-off of the portions list asks for its note and builds the statement, which
    // counts a dish without portions as none, as the list shows then (this fixture has no
    // warehouse connection).
    dlg->clear();
    Menu_Rations(1).colBludo()->Item(1)->clsProds()->Num_Norm("");
    f->tsMenu->setCurrentIndex(1);
    ASSERT_EQ(f->lProds->text(2, 2), "");
    popups.queueChoice("AddInCalc");
    QTest::mouseClick(f->lProds->widget()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
    ASSERT_EQ(dlg->boxes().size(), 2);
    EXPECT_EQ(dlg->boxes()[0].text, "Оставьте примечание к операции:");
    EXPECT_EQ(dlg->boxes()[1].text, "Нет такого подключения к базе");
    EXPECT_EQ(f->lProds->text(2, 2), "0");
}

TEST_F(MenuPopups, PurchaseOrderIsOfferedByTheTemplateAtLoad)
{
    const QString file = Path_Bases + "/" + Path_Shablon + "/naryad.xltx";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
    QFile(file).open(QIODevice::WriteOnly);
    f->Load_Menu_Menu();
    QFile::remove(file); // the popup keeps what it found
    dlg->clear();
    popups.queueChoice("naryad");
    rightClick("mmn0001");
    EXPECT_TRUE(shownEnabled("naryad"));
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("Не найден шаблон наряда на закупку: " + file)) << dlg->last().text.toStdString();
}

TEST_F(MenuPopups, PopupLookComesFromTheWindowsSection)
{
    ym::settings::SaveSetting(Reg_App_Name, "Меню", "Popup_Meh_XP", "true");
    ym::settings::SaveSetting(Reg_App_Name, "Меню", "Popup_Meh_GradientHighlight", "наверное");
    f->Load_Menu_Menu();
    f->Load_Menu_Prods();
    EXPECT_TRUE(f->cPMenu->officeXP());
    EXPECT_FALSE(f->cPMenu->gradientHighlight());
    EXPECT_TRUE(f->cPProds->officeXP());
    ASSERT_NE(f->cPDishes, nullptr);
    EXPECT_EQ(f->cPDishes->key(1), "mnMarg");
    // The rebuilt popup is the one shown and dispatched.
    popups.queueChoice("Clear_menu");
    dlg->queueAnswer(ym::ui::vbNo);
    rightClick("mmn0001");
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(popups.last().items[0].caption == "&Сохранить");
}

} // namespace
