#pragma once
// What the document commands share: the menu window's state they act on, the guard that reports
// a failure of a command, the opening of a template and the texts the documents write.
#include "platform/excel/excel.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

class Composition;
class clsProds;

// What the menu window gives a document command: its composition, the key of the node selected
// in the composed-menu tree ("" when none), the menu date and the ID of the outlet chosen in its
// outlet box (0 when none is chosen).
struct Menu_Doc_Context {
    Composition& composition;
    QString selectedKey;
    QDateTime date;
    qint32 outletId = 0;
};

// While one lives, a template that fails to open is said once, not at each attempt, and the
// failures of a document's steps are gathered: a command that makes a document for every dish
// or run makes one box of each. Scopes nest; the outermost one says what was gathered.
class Doc_Command_Scope {
public:
    Doc_Command_Scope();
    ~Doc_Command_Scope();
    Doc_Command_Scope(const Doc_Command_Scope&) = delete;
    Doc_Command_Scope& operator=(const Doc_Command_Scope&) = delete;
    // Whether a template failed to open since the outermost scope began.
    static bool templateFailed();
};
// Says a failure of one step of a document (its text, and the dish it concerns): at once outside
// a Doc_Command_Scope; within one, each text once when the outermost scope ends, naming the
// dishes when they were more than one.
void Doc_Say_Step_Failure(const QString& text, const QString& concerns);

// Runs a command (in a Doc_Command_Scope); a failure that reaches here is shown in the common error box under the
// procedure's name, and the busy pointer is restored. Nothing escapes to the caller.
void Doc_Guard(const char* procedure, const std::function<void()>& command);

// Opens a template of the templates folder into Excel_App as a new workbook. A missing or
// unreadable template is reported naming the file ("Не удалось открыть шаблон <what>: <path>"
// and the reason); nothing is opened then.
std::optional<ym::excel::Workbook> Doc_Open_Template(const QString& file, const QString& what);
// The template's full path (found without regard to letter case); "" when there is none.
QString Doc_Template_File(const QString& file);

// Calls f with each dish line of menu (from 1) that has product lines, and the dish's number in
// Menu_Sostav; a menu outside the composition has none.
void Doc_Each_Dish(Composition& comp, int menu, const std::function<void(clsProds& dish, qint32 id)>& f);

// A formula that shows text unchanged (="150/50"), every " of the text doubled.
QString Doc_Text_Formula(const QString& text);
// A date as "dd.mm.yyyy".
QString Doc_Date(const QDateTime& d);
// The key of the menu node a node of the composed-menu tree belongs to (Menu_Key of the menu
// number its key begins with); "" for a product line or no node.
QString Doc_Menu_Key(const QString& key);
