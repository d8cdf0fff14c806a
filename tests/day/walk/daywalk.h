#pragma once
// A costing accountant's day, walked through the program's real windows as the user meets them:
// the program started as main starts it, its commands triggered through the main window's menu
// items, the controls found by their object names, every box answered by the scripted dialogs
// and every popup by the scripted chooser. The day test checks what each step leaves; the
// benchmark times the same steps; the screenshot driver stops after composing.
#include "platform/dialogs/dialogs.h"
#include "platform/ui/popup.h"

#include <QDate>
#include <QPair>
#include <QStringList>
#include <QTemporaryDir>
#include <QVector>
#include <functional>
#include <optional>
#include <stdexcept>

class Composition;
class frmMenu;
class mdiMain;
class QListWidget;
class QWidget;

namespace day {

// A step could not be made as the user would make it (a command disabled, a control missing).
struct Walk_Error : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Dish_Plan {
    QString collection; // its name in the recipe tree
    QString dish;
    int menu;           // 1 breakfast, 2 lunch, 3 supper
    QString portions;
};

// What the day does, on whichever bases.
struct Plan {
    QString product = QStringLiteral("Кабачки свежие");
    QString brief = QStringLiteral("Кабачки");
    QString price = QStringLiteral("85");   // roubles a kilogram, from the first supplier
    QString markup = QStringLiteral("10");  // the outlet's rule for the new product
    qint32 outlet = 1;
    QDate day{2026, 12, 16};
    QDate otherDay{2026, 12, 15}; // with menus stored before: the period's second date
    QVector<Dish_Plan> dishes;    // the first uses the new product
    QString correctedPrice = QStringLiteral("120"); // typed for the new product's line
    QString dopCalc = QStringLiteral("kafe.mdb");
    // The boxes the price statement shows on these bases (the beginnings of their texts).
    QStringList priceStatementBoxes;
};

// The day on the demo bases: four dishes from two collections (the new product's, one with eggs
// counted in pieces, one with a semi-finished product, a plain one) over the three menus.
Plan Demo_Plan();

// A data folder of the program: the bases copied from a folder laid out as the data folder's DB
// (additional bases in their sub-folders), the built templates, a settings file of its own with
// the piece rule of the eggs, and an output folder for the workbooks the program shows (the
// desktop is never asked to open one).
class World {
public:
    explicit World(const QString& bases);
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    QString root() const { return m_root.path(); }
    QString baseDir() const { return root() + QStringLiteral("/DB"); }
    QString out() const { return root() + QStringLiteral("/out"); }
    // Every base file of the folder, additional ones included.
    QStringList baseFiles() const;
    // The code the product window gives the next new product: above every product's code and
    // every code of a price row.
    qint32 nextProductCode() const;
    // Puts the recipe of the new product's dish ("Кабачки тушеные": the product that will get
    // nextProductCode(), butter, salt) into the recipe table of the standard recipe base.
    void addNewProductRecipe(const QString& table) const;
    // The workbooks shown so far, in order.
    QStringList opened;

    ym::ui::ScriptedDialogs dialogs;
    ym::ui::ScriptedPopups popups;

private:
    QTemporaryDir m_root;
};

// One box the walk saw and did not expect: "text" (kind and title apart).
struct Stray_Box {
    QString step;
    QString text;
};

class Walk {
public:
    Walk(World& world, Plan plan);
    ~Walk(); // the main window closed, the commands and connections dropped

    // Registers the windows and starts the program with /DIR: on the world's folder.
    void start();
    mdiMain& frame() const;

    // "Продукты": the new product with its names, a price row and the outlet's rule. Returns
    // its code.
    qint32 products();
    // "Меню": the outlet and the day chosen; then the plan's dishes added and their portions.
    frmMenu& openMenu();
    void addDishes();
    void setPortions();
    // The new product's price corrected from the composed-menu tree.
    void correctPrice();
    // Saves every menu, clears the composition and loads the day back.
    void saveAll();
    void clear();
    void load();
    // The documents of the composition, each returning the workbooks it showed.
    QStringList cards();       // every dish's card, one book per menu
    QStringList menuDocument();
    QStringList statement();
    QStringList purchaseOrder();
    void writeOff(const QString& note);
    // The additional costing base and back to the standard one.
    void switchCalc();
    void switchBack();
    // The menu for a period over the plan's two days (every stored menu of each).
    QStringList period();
    QStringList priceStatement();

    // The whole day in order (the price statement only with withPrices).
    void all(bool withPrices);

    frmMenu& menu() const;
    Composition& composition() const;
    const Plan& plan() const { return m_plan; }
    // The boxes no step expected, so far.
    const QList<Stray_Box>& strays() const { return m_strays; }
    // Each step's name and its time in milliseconds, in the order made.
    const QList<QPair<QString, double>>& times() const { return m_times; }

private:
    // The command's menu item, checked enabled, triggered; the window it opened, if any.
    QWidget* command(const QString& name);
    template <class T>
    T* control(QWidget* window, const char* name) const;
    // A box the running step expects (its text's beginning), answered so.
    void expectBox(const QString& start, int answer = ym::ui::vbOK);
    void expectInput(const QString& start, std::optional<QString> answer);
    // Runs a step: the boxes it showed against those expected.
    template <class F>
    void step(const char* name, F&& body);
    // A command of the composed-menu tree's popup (its captions, sub-menu first), chosen over
    // the selected node.
    void menuPopup(const QStringList& path);
    QStringList shownSince(int count) const;
    // A document command of the composed-menu tree's popup; the workbooks it showed.
    QStringList document(const char* name, const QStringList& path);
    // The costing-base chooser: the base chosen in its list installed.
    void installCalc(const std::function<void(QListWidget*)>& choose);

    World& m_world;
    Plan m_plan;
    qint32 m_code = 0;
    struct Expected {
        QString start;
        bool input;
    };
    QList<Expected> m_expected;
    QList<Stray_Box> m_strays;
    QList<QPair<QString, double>> m_times;
};

} // namespace day
