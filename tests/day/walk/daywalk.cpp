/*
 * Plays a working day in the program through its own widgets, with synthetic clicks and keys, and
 * hands back the paths of the workbooks that appear. World prepares the ground: a temporary copy
 * of the bases and templates, plus redirected settings, output folder and file opener. Walk starts
 * the program there and runs the day as named steps; step() times the body and then compares the
 * boxes shown with those the body announced. Answers are queued before the action that asks for
 * them, because the click returns after the box has been dealt with. The steps build on one
 * another (start, product, menu window, dishes, portions, documents), and the World must outlive
 * the Walk. Failures surface as Walk_Error.
 */
#include "day/walk/daywalk.h"

#include "app/windows.h"
#include "core/dbconn.h"
#include "core/excelhelp.h"
#include "core/globals.h"
#include "core/perevod.h"
#include "core/registry.h"
#include "core/startup.h"
#include "core/ui/mainstart.h"
#include "core/ui/mdimain.h"
#include "documents/menudoc.h"
#include "documents/statement.h"
#include "menu/menumodel.h"
#include "menu/ui/frmmenu.h"
#include "platform/db/database.h"
#include "platform/excel/excel.h"
#include "platform/settings/settings.h"
#include "platform/shell/shell.h"
#include "platform/ui/grid.h"
#include "platform/ui/listview.h"
#include "platform/ui/tree.h"
#include "platform/values/clock.h"
#include "model/composition.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <functional>

using ym::ui::Tree;

namespace day {

namespace {

// Copies files with their path relative to the source, so "DB/x/a.mdb" taken from "DB" lands in
// "to/x/a.mdb". Folders are made on demand, so an empty one is not reproduced. A source without
// files copies nothing and raises no error.
void copyTree(const QString& from, const QString& to)
{
    const QDir src(from);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString f = it.next();
        const QString target = to + u'/' + src.relativeFilePath(f);
        QDir().mkpath(QFileInfo(target).path());
        // QFile::copy refuses to overwrite, so an existing target has to go first.
        QFile::remove(target);
        if (!QFile::copy(f, target))
            throw Walk_Error("cannot copy " + f.toStdString() + " to " + target.toStdString());
    }
}

// Being noreturn, it lets callers use a pointer right after their null check. Thrown inside a step
// body, it also skips that step's timing and its check of the boxes.
[[noreturn]] void fail(const QString& what)
{
    throw Walk_Error(what.toStdString());
}

// Strips the mnemonic marks so that popup captions compare equal to the plain words in a path. The
// argument is a copy, so the popup's own caption stays as it is.
QString plain(QString caption)
{
    return caption.remove(u'&');
}

// Types text into the widget one character at a time, as the keyboard does (Cyrillic included).
void type(QWidget* target, const QString& text)
{
    // The letter travels in the event's text while the key code stays Key_unknown, so no key
    // constant is needed for it.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

// Replaces a line edit's text as the user does: everything selected, then typed over.
void retype(QLineEdit* box, const QString& text)
{
    // Taking the focus also takes it from the previous box, which is what makes that box store its
    // text.
    box->setFocus(Qt::TabFocusReason);
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    type(box, text);
}

// A click on a node of a tree (its parents expanded), where the user clicks: near the text's
// start, since a long text runs past the viewport's edge.
void clickNode(Tree* tree, Tree::Node n, Qt::MouseButton button = Qt::LeftButton)
{
    QTreeWidget* view = tree->widget();
    // Scrolling comes first: the rectangle read next is in viewport coordinates and depends on the
    // scroll position.
    view->scrollToItem(n);
    const QRect r = view->visualItemRect(n);
    // An item that is not laid out has an invalid rectangle, and a click computed from it would
    // land on something else.
    if (!r.isValid())
        fail(QStringLiteral("node not shown: ") + Tree::text(n));
    QTest::mouseClick(view->viewport(), button, {}, QPoint(r.left() + 10, r.center().y()));
}

// Edits a grid cell in place: the editor opens over it, takes the text (or the list's item),
// Enter confirms.
void editCell(ym::ui::Grid* g, int row, const char* col, const QString& text)
{
    if (!g->startEdit(row, QString::fromLatin1(col)))
        fail(QStringLiteral("the cell %1 of row %2 cannot be edited").arg(QLatin1String(col)).arg(row));
    // The editor is found by the focus, so the program's window must be active, which start() sees
    // to.
    QWidget* editor = QApplication::focusWidget();
    if (auto* box = qobject_cast<QLineEdit*>(editor)) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        type(box, text);
    } else if (auto* list = qobject_cast<QComboBox*>(editor)) {
        // Without match flags findText wants the item's full text and gives -1 if there is none.
        // The text must therefore be spelled as the list shows it.
        const int i = list->findText(text);
        if (i < 0)
            fail(QStringLiteral("no item ") + text);
        list->setCurrentIndex(i);
    } else {
        fail(QStringLiteral("no editor over ") + QLatin1String(col));
    }
    QTest::keyClick(editor, Qt::Key_Return);
}

// Releases the right button below the last row of a grid, where its popup opens.
void rightClickBelow(ym::ui::Grid* g)
{
    // The point lies 3 pixels above the viewport's bottom edge, which is empty ground only while
    // the rows do not fill the grid.
    QWidget* viewport = g->table()->viewport();
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(5, viewport->height() - 3));
}

} // namespace

// Sets the dishes alone; the day, the outlet, the product and the prices keep the defaults of
// Plan. Each entry gives collection, dish, menu number and portions. The first dish is the recipe
// written by World::addNewProductRecipe, so that call has to come before the walk. The order
// matters too, since setPortions() counts dishes per menu in this same sequence.
Plan Demo_Plan()
{
    Plan p;
    p.dishes = {
        {QStringLiteral("Гарниры"), QStringLiteral("Кабачки тушеные"), 2, QStringLiteral("30")},
        {QStringLiteral("Вторые блюда"), QStringLiteral("Сырники из творога"), 1, QStringLiteral("20")},
        {QStringLiteral("Вторые блюда"), QStringLiteral("Котлеты рубленые из говядины"), 2, QStringLiteral("40")},
        {QStringLiteral("Гарниры"), QStringLiteral("Каша гречневая рассыпчатая"), 3, QStringLiteral("25")},
    };
    return p;
}

// --- World -----------------------------------------------------------------------------------

World::World(const QString& bases)
{
    // Everything below writes under this folder, so nothing can go on without it.
    if (!m_root.isValid())
        fail(QStringLiteral("no temporary folder"));
    copyTree(bases, baseDir());
    copyTree(QStringLiteral(YM_DATA_DIR) + QStringLiteral("/Шаблоны"), root() + QStringLiteral("/Шаблоны"));
    // The store is redirected before the first SaveSetting, otherwise the value would be written
    // to the settings in use outside the walk.
    ym::settings::setStoreFile(root() + QStringLiteral("/settings.conf"));
    // The eggs counted in pieces of 40 g, as the program's first run writes it.
    ym::settings::SaveSetting(Reg_App_Name, QStringLiteral("Перевод"), QStringLiteral("Яйца"),
                              QStringLiteral("14;40;1"));
    Reset_Perevod();
    ym::excel::setOutputFolder(out());
    // Files the program wants shown are noted in the opened list instead of being launched.
    // Walk::shownSince reads that list to learn which workbooks a step made. Returning true
    // reports the opening as done.
    ym::shell::setOpener([this](const QString& p) {
        opened << p;
        return true;
    });
    Set_Second_Copy_Check([] { return false; });
}

// Undoes the process-wide hooks set by the constructor. The opener captured this object, so
// leaving it installed would let a later call write into a destroyed list.
World::~World()
{
    Set_Second_Copy_Check({});
    ym::shell::setOpener({});
    ym::excel::setOutputFolder({});
    ym::settings::setStoreFile(QString());
    Reset_Perevod();
}

// Lists the copied bases for comparison or iteration. The result is sorted because QDirIterator
// promises no order.
QStringList World::baseFiles() const
{
    QStringList out;
    QDirIterator it(baseDir(), {QStringLiteral("*.mdb"), QStringLiteral("*.MDB")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next();
    out.sort();
    return out;
}

// Takes the highest code found in either the product base or the price base and adds one, so a
// code used in just one of them is not given out again. With maxima of 950 and 1012 the result is
// 1013; an empty table's null maximum counts as 0.
qint32 World::nextProductCode() const
{
    const qint32 products = ym::db::Database::open(baseDir() + QStringLiteral("/db011.MDB"))
                                ->scalar(QStringLiteral("SELECT max(\"Код\") FROM dt010"))
                                .toInt();
    const qint32 prices =
        ym::db::Database::open(baseDir() + QStringLiteral("/db101.mdb"))
            ->scalar(QStringLiteral("SELECT max(KodProd) FROM dt102"))
            .toInt();
    return qMax(products, prices) + 1;
}

// Writes one head row and three product rows. The head's l15, 'bld0501', is repeated in l13 of the
// product rows and ties them to it. The first product row carries the code from nextProductCode(),
// although that product does not exist yet; it refers to the new product only if the program later
// hands out the same number, so call this before Walk::products() and add no other product in
// between. The table name cannot be a bound parameter, hence the quoted identifier; the code is
// bound.
void World::addNewProductRecipe(const QString& table) const
{
    // Stewed with butter and salt; the new product's line first.
    ym::db::Database::open(baseDir() + QStringLiteral("/bl_base.mdb"))
        ->execute(QStringLiteral(
                      "INSERT INTO %1 (l1, l2, l3, l13, l14, l15, l17, l18, l20, l21) VALUES"
                      " ('Кабачки тушеные', '150', '501', '0', NULL, 'bld0501', '0', '0', 'Кабачки тушеные',"
                      " 'Кабачки тушеные'),"
                      " ('Кабачки тушеные', NULL, NULL, 'bld0501', ?, 'pro050101', '180', '150', 'Кабачки',"
                      " 'Кабачки свежие'),"
                      " ('Кабачки тушеные', NULL, NULL, 'bld0501', '17', 'pro050102', '5', '5', 'Масло слив.',"
                      " 'Масло сливочное 72,5%'),"
                      " ('Кабачки тушеные', NULL, NULL, 'bld0501', '28', 'pro050103', '1', '1', 'Соль',"
                      " 'Соль поваренная пищевая')")
                      .arg(ym::db::quoteIdentifier(table)),
                  {QString::number(nextProductCode())});
}

// --- Walk ------------------------------------------------------------------------------------

Walk::Walk(World& world, Plan plan) : m_world(world), m_plan(std::move(plan)) {}

// Puts the program's globals back so that another walk can start in the same process. The main
// window goes first, while the composition and the connections its windows work with still exist.
// The connections are dropped here, before the World removes the folder holding the bases.
Walk::~Walk()
{
    delete Main_Form;
    Main_Form = nullptr;
    Clear_Commands();
    Excel_App.reset();
    ExportEndRow = 0;
    Ved_Prod = Ved_Table();
    Program_Composition() = Composition();
    Conn_Reset();
    ym::setClock(QDateTime());
}

// The clock is fixed at 9:00 of the planned day before Main runs, so startup already sees that
// date. The windows are registered before Main as well. A true result without a main window still
// counts as a failed start.
void Walk::start()
{
    step("start", [&] {
        ym::setClock(QDateTime(m_plan.day, QTime(9, 0)));
        Register_Program_Windows();
        if (!Main({QStringLiteral("/DIR:") + m_world.root()}) || !Main_Form)
            fail(QStringLiteral("the program did not start"));
        QApplication::setActiveWindow(Main_Form);
    });
}

// Gives the main window or throws, so callers can use the result without a null check.
mdiMain& Walk::frame() const
{
    if (!Main_Form)
        fail(QStringLiteral("no main window"));
    return *Main_Form;
}

// Runs a command as its menu entry would and returns the window belonging to it. That may be null
// when the command opens none: priceStatement() ignores the result, while control() turns a null
// window into a failure.
QWidget* Walk::command(const QString& name)
{
    QAction* a = frame().Command_Action(name);
    if (!a)
        fail(QStringLiteral("no command ") + name);
    // Triggering a disabled QAction does nothing and reports nothing, so the state is checked up
    // front.
    if (!a->isEnabled() || !a->isVisible())
        fail(QStringLiteral("the command is disabled: ") + a->text());
    // Windows closed before are gone, as the event loop leaves them between two commands.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    a->trigger();
    QApplication::processEvents();
    return frame().Window_Of(name);
}

// Searches the whole widget tree below the window for an object with this name and type. A control
// that exists under another type counts as missing.
template <class T>
T* Walk::control(QWidget* window, const char* name) const
{
    if (!window)
        fail(QStringLiteral("no window for ") + QLatin1String(name));
    T* c = window->findChild<T*>(QString::fromLatin1(name));
    if (!c)
        fail(QStringLiteral("no control ") + QLatin1String(name));
    return c;
}

// Feeds two lists at once: the answer the box will receive, and the text step() checks afterwards.
// Call it inside a step body, since step() clears the expectations on entry, and before the action
// that raises the box.
void Walk::expectBox(const QString& start, int answer)
{
    m_world.dialogs.queueAnswer(answer);
    m_expected.append({start, false});
}

// The same for an input box; the flag keeps a message box from satisfying the expectation. An
// empty start accepts any input box, as correctPrice() uses it.
void Walk::expectInput(const QString& start, std::optional<QString> answer)
{
    m_world.dialogs.queueInput(std::move(answer));
    m_expected.append({start, true});
}

// Must not be nested: an inner step would clear the outer one's expectations. Helpers shared by
// steps, such as menuPopup() and installCalc(), therefore open no step of their own.
template <class F>
void Walk::step(const char* name, F&& body)
{
    // Boxes from earlier steps stay in the list, so this count marks where the present step's
    // boxes begin.
    const int before = int(m_world.dialogs.boxes().size());
    m_expected.clear();
    QElapsedTimer clock;
    clock.start();
    body();
    // Nanoseconds to milliseconds: 2500000 is stored as 2.5. The check of the boxes below is not
    // part of the time.
    m_times.append({QString::fromLatin1(name), double(clock.nsecsElapsed()) / 1e6});
    // In order: each box shown either is the next one expected or strays.
    const auto& boxes = m_world.dialogs.boxes();
    // Expecting A, B and seeing A, X, B leaves X as a stray and satisfies both. Seeing B, A
    // instead makes B a stray, matches A, and then reports B as not having appeared. Strays are
    // collected and do not fail the step.
    int next = 0;
    for (int i = before; i < boxes.size(); ++i) {
        const auto& b = boxes[i];
        if (next < m_expected.size() && (b.kind == QLatin1String("input")) == m_expected[next].input &&
            b.text.startsWith(m_expected[next].start))
            ++next;
        else
            m_strays.append({QString::fromLatin1(name), b.text});
    }
    if (next < m_expected.size())
        fail(QStringLiteral("%1: the box «%2» did not appear").arg(QLatin1String(name), m_expected[next].start));
}

// With 3 files opened before and 5 now, the last two are returned; if nothing was opened the list
// is empty, and judging that is left to the caller.
QStringList Walk::shownSince(int count) const
{
    return m_world.opened.mid(count);
}

// --- Products --------------------------------------------------------------------------------

qint32 Walk::products()
{
    step("products", [&] {
        QWidget* w = command(QStringLiteral("base_prod"));
        auto* list = control<QListWidget>(w, "lProds");
        QTest::mouseClick(control<QPushButton>(w, "cmdAdd"), Qt::LeftButton);
        // A label without a number converts to 0, which the check below rejects along with
        // negative values.
        m_code = control<QLabel>(w, "lblCodeActProd")->text().toInt();
        if (m_code <= 0)
            fail(QStringLiteral("no code shown for the new product"));
        // The names are stored as the focus leaves each box.
        retype(control<QLineEdit>(w, "txtFN"), m_plan.product);
        retype(control<QLineEdit>(w, "txtSN"), m_plan.brief);
        // Moving the focus to the list makes the last box store its name; the comparison below
        // relies on that.
        list->setFocus(Qt::TabFocusReason);
        if (!list->currentItem() || list->currentItem()->text() != m_plan.product)
            fail(QStringLiteral("the list does not show the new name"));

        // A price row on the user's command, then its price; the first supplier and kilograms.
        auto* prices = control<ym::ui::Grid>(w, "sgrPrice");
        // The choice is queued first because the popup is answered during the click itself. The
        // row count of 1 checked afterwards holds because a new product starts without prices.
        m_world.popups.queueChoice(1);
        rightClickBelow(prices);
        if (prices->rows() != 1)
            fail(QStringLiteral("no price row added"));
        editCell(prices, 1, "prc01", m_plan.price);

        // The outlet's rule.
        auto* rules = control<ym::ui::Grid>(w, "sgrNac");
        m_world.popups.queueChoice(1);
        rightClickBelow(rules);
        if (rules->rows() != 1)
            fail(QStringLiteral("no rule added"));
        // The plan knows the outlet by its ID, whereas the cell's editor is filled by text, so the
        // name is looked up first.
        const QString outlet =
            ym::db::Database::open(m_world.baseDir() + QStringLiteral("/db101.mdb"))
                ->scalar(QStringLiteral("SELECT l1 FROM dt103 WHERE ID = ?"), {m_plan.outlet})
                .toString();
        if (outlet.isEmpty())
            fail(QStringLiteral("no outlet %1").arg(m_plan.outlet));
        editCell(rules, 1, "nam01", outlet);
        editCell(rules, 1, "nac01", m_plan.markup);
        frame().Sub_Window_Of(QStringLiteral("base_prod"))->close();
    });
    return m_code;
}

// --- The menu window -------------------------------------------------------------------------

frmMenu& Walk::menu() const
{
    // The cast covers both cases: no window under that name, and a window of another type.
    auto* f = qobject_cast<frmMenu*>(frame().Window_Of(QStringLiteral("Menu")));
    if (!f)
        fail(QStringLiteral("the menu window is not open"));
    return *f;
}

Composition& Walk::composition() const
{
    return menu().Comp();
}

// Opens the window and sets outlet and day from the plan. The outlet is found by the ID kept as
// item data, not by its caption. all() calls it a second time after the costing base has been
// switched and restored.
frmMenu& Walk::openMenu()
{
    step("openMenu", [&] {
        command(QStringLiteral("Menu"));
        frmMenu& f = menu();
        auto* outlets = control<QComboBox>(&f, "cboReal");
        const int i = outlets->findData(m_plan.outlet);
        if (i < 0)
            fail(QStringLiteral("no outlet %1 in the menu window").arg(m_plan.outlet));
        outlets->setCurrentIndex(i);
        control<QDateEdit>(&f, "dtpDate")->setDate(m_plan.day);
    });
    return menu();
}

void Walk::addDishes()
{
    step("addDishes", [&] {
        frmMenu& f = menu();
        auto* recipes = control<Tree>(&f, "trvBl");
        auto* menus = control<Tree>(&f, "trvMenu");
        auto* add = control<QPushButton>(&f, "cmdAdd");
        for (const Dish_Plan& d : m_plan.dishes) {
            // The collection of the standard recipe base (the first root), then the dish.
            Tree::Node base = recipes->root(1), collection = nullptr, dish = nullptr;
            // Tree children are numbered from 1, and the loop stops at the first match. If the
            // tree has no root, base is null, the loop does not run and the missing collection is
            // reported.
            for (int i = 1; base && i <= Tree::childCount(base) && !collection; ++i)
                if (Tree::text(Tree::child(base, i)) == d.collection)
                    collection = Tree::child(base, i);
            if (!collection)
                fail(QStringLiteral("no collection ") + d.collection);
            // Clicked before its children are searched, so that dishes filled in by the click are
            // found.
            clickNode(recipes, collection);
            // The dish name must be followed by five spaces and a bracket, so a plan saying "Каша"
            // does not pick the node "Каша гречневая     [...".
            for (int i = 1; i <= Tree::childCount(collection) && !dish; ++i)
                if (Tree::text(Tree::child(collection, i)).startsWith(d.dish + QStringLiteral("     [")))
                    dish = Tree::child(collection, i);
            if (!dish)
                fail(QStringLiteral("no dish ") + d.dish);
            clickNode(recipes, dish);
            Tree::Node target = menus->node(Menu_Key(d.menu));
            if (!target)
                fail(QStringLiteral("no menu %1").arg(d.menu));
            // The dish was clicked in one tree and now the menu in the other; both selections must
            // stand before the add button is pressed.
            clickNode(menus, target);
            // The count is compared right after the click, so a refused dish is reported by name
            // here rather than later as a missing portions row.
            const int before = Menu_Dish_Count(f.Comp());
            QTest::mouseClick(add, Qt::LeftButton);
            if (Menu_Dish_Count(f.Comp()) != before + 1)
                fail(QStringLiteral("not added: ") + d.dish);
        }
    });
}

void Walk::setPortions()
{
    step("setPortions", [&] {
        frmMenu& f = menu();
        auto* tabs = control<QTabWidget>(&f, "tsMenu");
        auto* list = control<ym::ui::ListView>(&f, "lProds");
        // The list has to be on the visible page and laid out before item positions are read from
        // it.
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        // Counts the dishes met so far per menu, indexed by menu number with slot 0 unused, so
        // menus 1 to 3 fit. The demo plan's menus 2, 1, 2, 3 give the row keys bl2_1, bl1_1,
        // bl2_2, bl3_1. This matches as long as addDishes() added the dishes in the same order.
        QVector<int> placed(4, 0);
        for (const Dish_Plan& d : m_plan.dishes) {
            const int row = list->row(QStringLiteral("bl%1_%2").arg(d.menu).arg(++placed[d.menu]));
            if (row <= 0)
                fail(QStringLiteral("no portions row for ") + d.dish);
            QTreeWidget* view = list->widget();
            // Rows of the list count from 1 with 0 for not found, while Qt's items count from 0:
            // row 1 is item 0.
            QTreeWidgetItem* item = view->topLevelItem(row - 1);
            view->scrollToItem(item);
            const QPoint at = view->visualItemRect(item).center();
            // One input is expected per dish, queued before the double click that asks for the
            // portions.
            expectInput(QStringLiteral("Введите количество порций:"), d.portions);
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        }
        tabs->setCurrentIndex(0);
    });
}

// Finds a popup item by its caption, queues it as the choice and right-clicks the composed-menu
// tree. The path holds either a top-level caption or a parent and an item; the parent is needed
// because a caption such as "Excel" says nothing by itself about what is exported. Only the first
// and last entries are compared.
void Walk::menuPopup(const QStringList& path)
{
    frmMenu& f = menu();
    if (!f.cPMenu)
        fail(QStringLiteral("the menu window has no popup"));
    int index = 0;
    for (int i = 1; i <= f.cPMenu->count() && index == 0; ++i) {
        const auto& item = f.cPMenu->item(i);
        if (plain(item.caption) != path.last())
            continue;
        // A single-entry path must match a top-level item, whose parent is 0; a submenu item of
        // the same caption is passed over.
        const bool under = path.size() == 1 ? item.parent == 0
                                            : item.parent > 0 && plain(f.cPMenu->caption(item.parent)) == path.first();
        if (under)
            index = i;
    }
    if (index == 0)
        fail(QStringLiteral("no popup item ") + path.join(QStringLiteral(" > ")));
    // The right click goes to the node already selected, so a caller chooses the target by
    // clicking it first, as correctPrice() does. With nothing selected the first node serves.
    Tree::Node n = f.trvMenu->selected();
    if (!n)
        n = f.trvMenu->node(1);
    // Remembered to tell whether the click showed a popup at all; otherwise last() below would
    // describe an earlier one.
    const int shown = int(m_world.popups.shown().size());
    m_world.popups.queueChoice(index);
    clickNode(f.trvMenu, n, Qt::RightButton);
    if (m_world.popups.shown().size() == shown)
        fail(QStringLiteral("the composed-menu tree showed no popup"));
    // A greyed item gives no click.
    if (!m_world.popups.last().items.value(index - 1).enabled)
        fail(QStringLiteral("the popup item is greyed: ") + path.join(QStringLiteral(" > ")));
}

void Walk::correctPrice()
{
    step("correctPrice", [&] {
        frmMenu& f = menu();
        // The new product's line in the composed-menu tree.
        Tree::Node line = nullptr;
        // Takes the first product line that contains the new product's name. The isPro test leaves
        // out other kinds of nodes whose text happens to contain it.
        for (int i = 1; i <= f.trvMenu->nodeCount() && !line; ++i) {
            Tree::Node n = f.trvMenu->node(i);
            if (frmMenu::isPro(n) && Tree::text(n).contains(m_plan.product))
                line = n;
        }
        if (!line)
            fail(QStringLiteral("no line of the new product in the composed-menu tree"));
        // Leaves the line selected, which makes menuPopup() open the popup on it.
        clickNode(f.trvMenu, line);
        expectInput(QString(), m_plan.correctedPrice);
        menuPopup({QStringLiteral("Исправление цены продукта")});
    });
}

void Walk::saveAll()
{
    step("saveAll", [&] {
        frmMenu& f = menu();
        // Selects the first node, replacing any line an earlier step left selected.
        clickNode(f.trvMenu, f.trvMenu->node(1));
        menuPopup({QStringLiteral("Сохранить")});
        // Checks the window's own state, so a save that left something behind fails here and not
        // in clear() or load().
        if (f.Unsaved())
            fail(QStringLiteral("the menus were not all saved"));
    });
}

void Walk::clear()
{
    step("clear", [&] {
        frmMenu& f = menu();
        // The box asks for confirmation, so Yes is queued; without it the removal would not go
        // ahead.
        expectBox(QStringLiteral("Активное меню удалится"), ym::ui::vbYes);
        menuPopup({QStringLiteral("Очистить")});
        if (Menu_Dish_Count(f.Comp()) != 0)
            fail(QStringLiteral("the composition was not cleared"));
    });
}

void Walk::load()
{
    step("load", [&] {
        frmMenu& f = menu();
        // Saving leaves the list of stored days as it was: the day just saved is listed once the
        // outlet is chosen anew, through another one (the box is free again once cleared).
        auto* outlets = control<QComboBox>(&f, "cboReal");
        const int outlet = outlets->currentIndex();
        // Setting a combo box to its current index emits no change, hence the detour: index 2 goes
        // to 0 and back, index 0 goes to 1 and back. With a single outlet there is no other to
        // pass through.
        if (outlets->count() > 1 && outlets->isEnabled()) {
            outlets->setCurrentIndex(outlet == 0 ? 1 : 0);
            outlets->setCurrentIndex(outlet);
        }
        auto* days = control<QComboBox>(&f, "cboMenu");
        const int i = days->findText(m_plan.day.toString(QStringLiteral("dd.MM.yyyy")));
        if (i < 0)
            fail(QStringLiteral("the day saved is not listed"));
        days->setCurrentIndex(i);
        // Choosing the entry in code does not confirm it; Enter in the focused box does, as for a
        // user.
        days->setFocus();
        QTest::keyClick(days, Qt::Key_Return);
    });
}

// --- Documents -------------------------------------------------------------------------------

QStringList Walk::document(const char* name, const QStringList& path)
{
    // Taken before the step, because the export reports its files to the opener while the popup
    // command runs.
    const int before = int(m_world.opened.size());
    step(name, [&] { menuPopup(path); });
    return shownSince(before);
}

QStringList Walk::cards()
{
    return document("cards", {QStringLiteral("Экспорт всей калькуляции"), QStringLiteral("в Excel (одна книга)")});
}

QStringList Walk::menuDocument()
{
    return document("menuDocument", {QStringLiteral("Экспорт меню"), QStringLiteral("Excel")});
}

QStringList Walk::statement()
{
    return document("statement", {QStringLiteral("Расчет продуктов")});
}

QStringList Walk::purchaseOrder()
{
    return document("purchaseOrder", {QStringLiteral("Наряд на закупку")});
}

void Walk::writeOff(const QString& note)
{
    step("writeOff", [&] {
        frmMenu& f = menu();
        // The note is asked for first and the message follows; step() matches in order, so these
        // two lines must not be swapped.
        expectInput(QStringLiteral("Оставьте примечание к операции:"), note);
        expectBox(QStringLiteral("Ведомость подготовлена для списания"));
        // The portions list's popup holds the command.
        auto* tabs = control<QTabWidget>(&f, "tsMenu");
        tabs->setCurrentIndex(1);
        // Indexes in the popup count from 1, and 0 means there is no such item.
        if (!f.cPProds || f.cPProds->indexOf(QStringLiteral("AddInCalc")) == 0)
            fail(QStringLiteral("the portions list has no write-off item"));
        const int item = f.cPProds->indexOf(QStringLiteral("AddInCalc"));
        auto* list = control<ym::ui::ListView>(&f, "lProds");
        const int shown = int(m_world.popups.shown().size());
        m_world.popups.queueChoice(item);
        QTest::mouseClick(list->widget()->viewport(), Qt::RightButton, {}, QPoint(5, 5));
        if (m_world.popups.shown().size() == shown)
            fail(QStringLiteral("the portions list showed no popup"));
        // The popup's items as recorded count from 0: item 3 is element 2.
        if (!m_world.popups.last().items.value(item - 1).enabled)
            fail(QStringLiteral("the write-off item is greyed"));
        tabs->setCurrentIndex(0);
    });
}

// --- Bases, the period, the prices -----------------------------------------------------------

void Walk::switchCalc()
{
    // The base is matched by the end of its name, both in the list and in File_Calc, so the plan
    // need not hold the folder in front of it.
    step("switchCalc", [&] {
        installCalc([&](QListWidget* list) {
            const auto found = list->findItems(m_plan.dopCalc, Qt::MatchEndsWith);
            if (found.isEmpty())
                fail(QStringLiteral("no base ") + m_plan.dopCalc);
            list->setCurrentItem(found.first());
        });
        if (!File_Calc.endsWith(m_plan.dopCalc))
            fail(QStringLiteral("the costing base in use is ") + File_Calc);
    });
}

void Walk::switchBack()
{
    step("switchBack", [&] {
        installCalc([](QListWidget* list) { list->setCurrentRow(0); }); // "(стандартная)"
        // A path separator in File_Calc means that a chosen base is still in use rather than the
        // standard one.
        if (File_Calc.contains(u'/'))
            fail(QStringLiteral("the costing base in use is ") + File_Calc);
    });
}

// Shared by switchCalc() and switchBack(), which differ in the row they choose. It queues an
// expected box, so it has to run inside a step. Only the fixed start of the message is compared,
// since the base's name follows the colon.
void Walk::installCalc(const std::function<void(QListWidget*)>& choose)
{
    QWidget* w = command(QStringLiteral("calc_base"));
    choose(control<QListWidget>(w, "lBases"));
    expectBox(QStringLiteral("Установлено подключение к базе: "));
    QTest::mouseClick(control<QPushButton>(w, "cInst"), Qt::LeftButton);
}

QStringList Walk::period()
{
    const int before = int(m_world.opened.size());
    step("period", [&] {
        QWidget* w = command(QStringLiteral("menu_svod"));
        auto* outlets = control<QComboBox>(w, "cReal");
        const int o = outlets->findData(m_plan.outlet);
        if (o < 0)
            fail(QStringLiteral("no outlet %1 in the period window").arg(m_plan.outlet));
        // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal
        // is sent by hand. When the outlet is already current, neither is needed.
        if (outlets->currentIndex() != o) {
            outlets->setCurrentIndex(o);
            emit outlets->activated(o);
        }
        auto* dates = control<ym::ui::ListView>(w, "lvDates");
        const QStringList wanted = {m_plan.day.toString(QStringLiteral("dd.MM.yyyy")),
                                    m_plan.otherDay.toString(QStringLiteral("dd.MM.yyyy"))};
        // Every row is set explicitly, which also clears a selection on other days. One stored day
        // of the two is enough to go on; the step fails when neither is found.
        int chosen = 0;
        for (int r = 1; r <= dates->rows(); ++r) {
            const bool on = wanted.contains(dates->text(r, 1));
            dates->setSelected(r, on);
            chosen += on;
        }
        if (chosen == 0)
            fail(QStringLiteral("no stored menus of the two days"));
        QTest::mouseClick(control<QPushButton>(w, "cForm"), Qt::LeftButton);
        frame().Sub_Window_Of(QStringLiteral("menu_svod"))->close();
    });
    return shownSince(before);
}

QStringList Walk::priceStatement()
{
    const int before = int(m_world.opened.size());
    step("priceStatement", [&] {
        // The boxes are expected in the plan's order and must be queued before the command, which
        // shows them while it runs.
        for (const QString& box : m_plan.priceStatementBoxes)
            expectBox(box);
        command(QStringLiteral("Prod_Svod"));
    });
    return shownSince(before);
}

// Runs the steps in an order they depend on: the day is saved before it is cleared, and loaded
// again before the documents are made from it. The base is switched back before the menu window is
// opened anew for the period. The returned file lists are dropped here, but the paths remain in
// the World's opened list.
void Walk::all(bool withPrices)
{
    start();
    products();
    openMenu();
    addDishes();
    setPortions();
    correctPrice();
    saveAll();
    clear();
    load();
    cards();
    menuDocument();
    statement();
    purchaseOrder();
    writeOff(QStringLiteral("Обед"));
    switchCalc();
    switchBack();
    openMenu();
    period();
    if (withPrices)
        priceStatement();
}

} // namespace day
