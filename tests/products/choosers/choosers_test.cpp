// The three choosers of additional bases, driven through the main window's commands.
#include "core/dbconn.h"
#include "core/dopbases.h"
#include "core/globals.h"
#include "core/options.h"
#include "platform/db/database.h"
#include "core/ui/mdimain.h"
#include "products/ui/basepopup.h"
#include "products/ui/fdopbases.h"
#include "products/ui/frmprodnew.h"
#include "platform/ui/grid.h"
#include "platform/settings/settings.h"
#include "platform/ui/popup.h"
#include "support/dop_bases.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

// Googletest finds this printer by argument-dependent lookup, so it has to stand in the global
// namespace, where QString itself lives. Inside the anonymous namespace below it would not be
// picked up, and a failed comparison would not print the string as readable text.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Builds a fresh main window for each test over the additional bases of DopBases. Tests open a
// chooser by its command, act on its list and then compare the globals, the stored options, the
// window title and the message boxes.
class Choosers : public ym::test::DopBases {
protected:
    void SetUp() override
    {
        DopBases::SetUp();
        // Commands are registered outside the fixture and outlive a test, so the table is emptied
        // before registering and again in TearDown. Otherwise a "Menu" window registered by one
        // test would still be there in the next.
        Clear_Commands();
        Register_Bases_Commands();
        frame = std::make_unique<mdiMain>();
        Main_Form = frame.get();
        frame->resize(900, 700);
        frame->show();
        // Focus changes take effect only inside the active window, and the product window test
        // relies on a name box losing focus.
        QApplication::setActiveWindow(frame.get());
    }
    void TearDown() override
    {
        // The frame and the windows in it go first, before the base fixture takes down what SetUp
        // built ahead of them.
        frame.reset();
        Main_Form = nullptr;
        Clear_Commands();
        DopBases::TearDown();
    }
    // Returns null when the command opened no window or one that is not a chooser; the case
    // without a product connection relies on this.
    fDopBase* open(const char* command)
    {
        frame->Run_Command(command);
        return qobject_cast<fDopBase*>(frame->Window_Of(command));
    }
    // Gives the list as text with "*" before the current row, so one comparison checks the order,
    // the names and the preselected base.
    static QStringList lines(fDopBase* w)
    {
        QStringList out;
        for (int i = 0; i < w->lBases->count(); ++i)
            out << (i == w->lBases->currentRow() ? "*" : "") + w->lBases->item(i)->text();
        return out;
    }
    // Selects a line and presses Enter in the list.
    static void install(fDopBase* w, int row)
    {
        w->lBases->setCurrentRow(row);
        w->lBases->setFocus();
        QTest::keyClick(w->lBases, Qt::Key_Return);
    }
    bool gone(const char* command)
    {
        // A closed window is deleted through a deferred event, which waits for an event loop that
        // the test does not run. Sending those events by hand lets the deletion happen before the
        // lookup.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return frame->Sub_Window_Of(command) == nullptr;
    }

    std::unique_ptr<mdiMain> frame;
};

// A window of another command that follows the switches, as the product and menu windows do.
class Watcher : public QWidget {
public:
    Watcher()
        : watch([this](Dop_Kind) { return asked++, keep; },
                [this](Dop_Kind k) { told << QString("%1 %2").arg(int(k)).arg(File_Calc); })
    {
    }
    Bases_Watch watch;
    int asked = 0;
    bool keep = true;
    QStringList told;
};

TEST_F(Choosers, EachListsItsFolderWithTheBaseInUseSelected)
{
    // The backslash and the capitals are deliberate: the line opt.mdb must still be found as the
    // base in use.
    File_Prod = "DOP_BP\\Opt.MDB";
    base("dop_bb/a.mdb", "");
    base("dop_bb/ba.mdb", "");
    File_Bl = "dop_bb/ba.mdb"; // a name that ends with a listed one is no match for it
    struct Case {
        const char* command;
        const char* name;
        const char* caption;
        QStringList lines;
    } cases[] = {
        {"mDopBB", "fDopBB_2", "Дополнительные базы блюд", {"(стандартная)", "a.mdb", "*ba.mdb", "school.mdb"}},
        {"mDopProd", "fDopBProd", "Дополнительные базы продуктов", {"(стандартная)", "*opt.mdb"}},
        {"calc_base", "fDopCalc", "Дополнительные базы калькуляций", {"*(стандартная)", "bar.mdb", "kafe.mdb"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        fDopBase* w = open(c.command);
        ASSERT_TRUE(w);
        EXPECT_EQ(w->objectName(), c.name);
        EXPECT_EQ(w->windowTitle(), c.caption);
        EXPECT_EQ(lines(w), c.lines);
        EXPECT_EQ(w->cInst->text(), "Установить");
        // The list fills the window but for the button's strip; the button sits in its corner.
        w->resize(400, 300);
        EXPECT_EQ(w->lBases->geometry(), QRect(3, 3, 397, 300 - 10 - w->cInst->height()));
        // QRect's bottomRight is the last pixel inside the rectangle, hence the extra 1: in a
        // window 400 by 300 the button ends at (393, 293), leaving a margin of 6.
        EXPECT_EQ(w->cInst->geometry().bottomRight(), QPoint(400 - 6 - 1, 300 - 6 - 1));
        QTest::keyClick(w->lBases, Qt::Key_Escape);
        EXPECT_TRUE(gone(c.command));
    }
    File_Bl = "dop_bb/нет.mdb"; // a base that is gone: the standard line stands selected
    EXPECT_EQ(lines(open("mDopBB")).first(), "*(стандартная)");
    EXPECT_TRUE(dlg->boxes().isEmpty());

    // With no product connection the command opens nothing and shows one box instead.
    Conn_Prod = -1;
    EXPECT_FALSE(open("mDopProd"));
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Не обнаружена база продуктов в системе!");
}

TEST_F(Choosers, InstallingSwitchesRemembersAndRenamesTheMainWindow)
{
    // This window is neither shown nor placed in the frame, so it hears of a switch only through
    // its Bases_Watch.
    Watcher other;
    fDopBase* w = open("calc_base");
    // Row 0 is the standard base and the files follow by name, so row 2 is kafe.mdb.
    install(w, 2);
    EXPECT_TRUE(gone("calc_base"));
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(dlg->last().text, "Установлено подключение к базе: dop_calc/kafe.mdb");
    EXPECT_EQ(Opt_Get(opt::dbWS), "dop_calc/kafe.mdb");
    EXPECT_EQ(frame->windowTitle(), "Сметрия [dop_calc/kafe.mdb]");
    EXPECT_EQ(other.told, QStringList{"2 dop_calc/kafe.mdb"}); // an open window that is not active too

    // A double click on the standard line.
    w = open("calc_base");
    EXPECT_EQ(lines(w), (QStringList{"(стандартная)", "bar.mdb", "*kafe.mdb"}));
    QListWidget* list = w->lBases;
    const QPoint standard = list->visualItemRect(list->item(0)).center();
    // A real double click arrives as a click followed by a double click, so both are sent. They go
    // to the viewport, which is the widget that receives an item view's mouse events.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, standard);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, standard);
    EXPECT_TRUE(gone("calc_base"));
    EXPECT_EQ(dlg->last().text, "Установлено подключение к базе: db101.mdb");
    // The second argument comes back only when the option is absent: the standard base is
    // remembered by removing the option, not by storing its name.
    EXPECT_EQ(Opt_Get(opt::dbWS, "deleted"), "deleted");
    EXPECT_EQ(frame->windowTitle(), "Сметрия [db101.mdb]");
    EXPECT_EQ(Conn_Table()[0].Path, baseDir() + "/db101.mdb");

    // The recipe and product choosers switch their own base alone.
    install(open("mDopProd"), 1);
    EXPECT_EQ(dlg->last().text, "Установлено подключение к базе: dop_bp/opt.mdb");
    install(open("mDopBB"), 1);
    EXPECT_EQ(dlg->last().text, "Установлено подключение к базе: dop_bb/school.mdb");
    EXPECT_EQ(Opt_Get(opt::NameBlBase), "dop_bb/school.mdb");
    // The title names the costing base alone, so the product and recipe switches leave it
    // unchanged.
    EXPECT_EQ(frame->windowTitle(), "Сметрия [db101.mdb]");
    EXPECT_EQ(other.told, (QStringList{"2 dop_calc/kafe.mdb", "2 db101.mdb", "1 db101.mdb", "0 db101.mdb"}));
}

TEST_F(Choosers, AFailedOrDeclinedSwitchLeavesEverythingAsItWas)
{
    // The chooser lists files without checking their contents, so this text file appears between
    // bar.mdb and kafe.mdb and takes row 2.
    QFile text(baseDir() + "/dop_calc/broken.mdb");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("не база");
    text.close();
    Watcher other;
    fDopBase* w = open("calc_base");
    ASSERT_EQ(lines(w), (QStringList{"*(стандартная)", "bar.mdb", "broken.mdb", "kafe.mdb"}));
    install(w, 2);
    EXPECT_FALSE(gone("calc_base"));
    ASSERT_EQ(dlg->boxes().size(), 1);
    EXPECT_TRUE(dlg->last().text.startsWith("Не удалось подключиться к базе " + baseDir() + "/dop_calc/broken.mdb\r"))
        << dlg->last().text.toStdString();
    EXPECT_TRUE(dlg->last().text.endsWith("\rПодключение осталось прежним: db101.mdb"));
    EXPECT_EQ(dlg->last().title, "Дополнительные базы калькуляций");
    EXPECT_EQ(File_Calc, "db101.mdb");
    EXPECT_EQ(Opt_Get(opt::dbWS, "none"), "none");
    EXPECT_EQ(Conn_Table()[0].Path, baseDir() + "/db101.mdb");
    EXPECT_EQ(frame->windowTitle(), "Сметрия [db101.mdb]");
    // The connection failed before any open window was asked, so nobody is prompted about unsaved
    // work for a base that cannot be opened.
    EXPECT_EQ(other.asked, 0);

    // A window that keeps its base (its user declined to lose unsaved work): the chooser stays.
    other.keep = false;
    install(w, 3);
    EXPECT_FALSE(gone("calc_base"));
    // The one box is still that of the failed connection; a declined switch adds none.
    EXPECT_EQ(dlg->boxes().size(), 1);
    EXPECT_EQ(File_Calc, "db101.mdb");
    EXPECT_TRUE(other.told.isEmpty());

    // No line selected: nothing happens.
    w->lBases->clearSelection();
    QTest::mouseClick(w->cInst, Qt::LeftButton);
    EXPECT_FALSE(gone("calc_base"));
    EXPECT_EQ(dlg->boxes().size(), 1);
}

TEST_F(Choosers, TheCostingChooserStandsInForTheActiveMenuWindow)
{
    Register_Window("Menu", [] { return new Watcher; });
    frame->Run_Command("Menu");
    QMdiSubWindow* menu = frame->Sub_Window_Of("Menu");
    // Watcher has no Q_OBJECT macro, so qobject_cast cannot be used on it; the cast relies on the
    // factory registered above.
    auto* watcher = static_cast<Watcher*>(menu->widget());

    // Closed without a switch, the chooser gives the menu window back.
    fDopBase* w = open("calc_base");
    EXPECT_TRUE(static_cast<fDopCalc*>(w)->Hid_Menu());
    EXPECT_TRUE(menu->isHidden());
    QTest::keyClick(w->lBases, Qt::Key_F4, Qt::ControlModifier);
    EXPECT_TRUE(gone("calc_base"));
    EXPECT_FALSE(menu->isHidden());
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), menu);

    install(open("calc_base"), 1);
    EXPECT_TRUE(gone("calc_base"));
    EXPECT_FALSE(menu->isHidden());
    EXPECT_EQ(frame->mdiArea->activeSubWindow(), menu);
    // The menu window was hidden while the chooser was open, yet it is told of the switch, and
    // just once.
    EXPECT_EQ(watcher->told, QStringList{"2 dop_calc/bar.mdb"});

    // Opened while another window is active, it leaves the menu window alone.
    frame->Run_Command("mDopBB");
    w = open("calc_base");
    EXPECT_FALSE(static_cast<fDopCalc*>(w)->Hid_Menu());
    EXPECT_FALSE(menu->isHidden());
}

// The popups list the same bases, tick the one in use and switch as the choosers do.
TEST_F(Choosers, ThePopupsTickTheBaseInUseAndSwitch)
{
    // Flattens each item to "*caption key number", the star marking a tick. The "&" in the
    // standard caption is part of the text compared.
    const auto shown = [](const ym::ui::Popup& p) {
        QStringList out;
        for (const auto& i : p.items())
            out << QString("%1%2 %3 %4").arg(i.checked ? "*" : "", i.caption, i.key).arg(i.number);
        return out;
    };
    Register_Window("Menu", [] { auto* w = new Watcher; w->setWindowTitle("Меню"); return w; });
    frame->Run_Command("Menu");
    ym::settings::SaveSetting(Reg_App_Name, "Меню", "Popup_Meh_XP", "True");
    QWidget* owner = frame->Window_Of("Menu");

    ym::ui::Popup p;
    Fill_Popup_Bases(p, owner);
    EXPECT_EQ(shown(p), (QStringList{"*&(Стандартная) mn1 1", "bar.mdb mn2 2", "kafe.mdb mn3 3"}));
    EXPECT_EQ(p.owner(), owner);
    EXPECT_TRUE(p.officeXP());
    EXPECT_FALSE(p.gradientHighlight());

    // Item numbers start at 1 with the standard base, so item 3 is kafe.mdb, which the chooser has
    // in row 2.
    ASSERT_TRUE(Set_Base_Of_Item(Dop_Kind::Calc, p, 3, "Меню"));
    EXPECT_EQ(File_Calc, "dop_calc/kafe.mdb");
    EXPECT_EQ(Opt_Get(opt::dbWS), "dop_calc/kafe.mdb");
    EXPECT_EQ(frame->windowTitle(), "Сметрия [dop_calc/kafe.mdb]");
    // The tick is set when the popup is filled, so it is filled again after the switch. Filling
    // replaces the old items: there are still three.
    Fill_Popup_Bases(p, owner);
    EXPECT_EQ(shown(p), (QStringList{"&(Стандартная) mn1 1", "bar.mdb mn2 2", "*kafe.mdb mn3 3"}));
    ASSERT_TRUE(Set_Base_Of_Item(Dop_Kind::Calc, p, 1, "Меню"));
    EXPECT_EQ(Opt_Get(opt::dbWS, "deleted"), "deleted");
    EXPECT_EQ(static_cast<Watcher*>(owner)->told, (QStringList{"2 dop_calc/kafe.mdb", "2 db101.mdb"}));

    Load_Menu_BasePr(p, owner);
    EXPECT_EQ(shown(p), (QStringList{"*&(Стандартная) mn1 1", "opt.mdb mn2 2"}));
    ASSERT_TRUE(Set_Base_Of_Item(Dop_Kind::Prod, p, 2, "Меню"));
    Load_Menu_BasePr(p, owner);
    EXPECT_EQ(shown(p), (QStringList{"&(Стандартная) mn1 1", "*opt.mdb mn2 2"}));
    EXPECT_TRUE(dlg->boxes().isEmpty());
}

// The product window, open but not active, shows the bases the choosers switch to, so that
// leaving its name box never writes the old product's names into the new base.
TEST_F(Choosers, AnOpenProductWindowFollowsTheSwitches)
{
    prod("INSERT INTO dt010 (Код, Имя, Имя2) VALUES (1, 'Картофель', 'Картофель молодой');");
    calc("INSERT INTO dt105 VALUES (1, 'кг', 0.001); INSERT INTO dt101 (ID, l1) VALUES (1, 'Овощебаза');"
         "INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (1, 1, 40, 1);");
    // kafe.mdb is not connected yet, so its rows are written by path. Supplier 1 and product 1
    // exist in both costing bases with another name and price, so a value left over from the old
    // base would show.
    ym::db::executeScript(baseDir() + "/dop_calc/kafe.mdb",
                          "INSERT INTO dt105 VALUES (1, 'кг', 0.001); INSERT INTO dt101 (ID, l1) VALUES (1, 'Рынок');"
                          "INSERT INTO dt102 (KodProd, ID_Sel, Price, EdI) VALUES (1, 1, 55, 1);",
                          false);
    Register_frmProdNew();
    frame->Run_Command("base_prod");
    auto* products = qobject_cast<frmProdNew*>(frame->Window_Of("base_prod"));
    ASSERT_TRUE(products);
    auto* fn = products->findChild<QLineEdit*>("txtFN");
    auto* prices = products->findChild<ym::ui::Grid*>("sgrPrice");
    ASSERT_EQ(fn->text(), "Картофель молодой");
    ASSERT_EQ(prices->cellText(1, "pro01"), "Овощебаза");

    install(open("mDopProd"), 1);
    EXPECT_EQ(fn->text(), "Картофель мытый, опт");
    EXPECT_EQ(products->findChild<QListWidget*>("lProds")->item(0)->text(), "Картофель мытый, опт");
    install(open("calc_base"), 2);
    EXPECT_EQ(prices->cellText(1, "pro01"), "Рынок");
    EXPECT_EQ(prices->cellText(1, "prc01"), "55,00");

    // Leaving the name box afterwards writes into the base the box shows.
    frame->mdiArea->setActiveSubWindow(frame->Sub_Window_Of("base_prod"));
    fn->setFocus();
    fn->setText("Картофель мытый");
    // Moving the focus to the other box is what makes the window store the name; setText alone
    // only changes what is shown.
    products->findChild<QLineEdit*>("txtSN")->setFocus();
    const auto name = [](const QString& base) {
        // Opens the file afresh, so the check sees what was stored and not what the window holds.
        return ym::db::Database::open(base)->scalar("SELECT Имя2 FROM dt010 WHERE Код = 1").toString();
    };
    EXPECT_EQ(name(baseDir() + "/dop_bp/opt.mdb"), "Картофель мытый");
    EXPECT_EQ(name(prodPath), "Картофель молодой");
}

} // namespace
