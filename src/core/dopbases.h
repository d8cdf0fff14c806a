#pragma once
// The additional bases: besides its three standard base files the program works with other
// recipe, product and costing bases, .mdb files kept in a sub-folder of the base folder for each
// kind. A switch reopens the kind's connection on the chosen file, remembers the choice for the
// next start and lets every window that shows data of that base follow it (Bases_Watch).
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace ym {
class VbError;
}

enum class Dop_Kind { Bl, Prod, Calc };

// The standard file of the kind, as its setting defaults to it.
QString Dop_Standard_File(Dop_Kind kind);
// The kind's additional folder below the base folder (Path_DopBB, Path_DopBP, Path_DopCalc).
QString Dop_Folder(Dop_Kind kind);
// The file in use, relative to the base folder (File_Bl, File_Prod, File_Calc).
QString Dop_Current(Dop_Kind kind);
// The file of the additional base named name, relative to the base folder ("dop_calc/kafe.mdb").
QString Dop_File_Of(Dop_Kind kind, const QString& name);
// The names of the .mdb files of the additional folder, by name; none when it is missing.
QStringList Dop_Base_Files(Dop_Kind kind);
// Whether file (relative to the base folder) is the one in use: whole paths compared, letter case
// ignored, "\" read as "/".
bool Dop_Is_Current(Dop_Kind kind, const QString& file);

// An entry of a base popup: the standard base first ("&(Стандартная)", key "mn1"), then each file
// of the additional folder (its name, keys "mn2", "mn3", ...).
struct Dop_Base_Item {
    QString caption;
    QString key;
    QString name; // the file's name; empty for the standard base
    bool current = false;
};
QVector<Dop_Base_Item> Dop_Base_Items(Dop_Kind kind);

// Switches the kind to the additional base named name, or to the standard base when name is
// empty. The file must be a base of the kind, with its tables, that can be written; it is opened
// before anything changes. Then every watching window may keep the old base (false, nothing
// changed); else the connection is reopened, the choice is stored (the standard one by deleting
// its setting), a costing base is brought up to the program's layout and its menu kinds read, and
// the windows are told. A failure throws VbError (its text for a box: Db_Failure_Text) naming
// the file and what is wrong with it, and changes nothing.
bool Dop_Switch(Dop_Kind kind, const QString& name);

// The text of a box for a failed switch to the base named name (empty: the standard base): the
// file, what is wrong with it, and the base that stays in use.
QString Dop_Failure_Text(Dop_Kind kind, const QString& name, const ym::VbError& e);

// The costing-base popup's switches (failures as Dop_Switch).
bool Set_Standard_Calc_Base();
bool Set_Dop_Calc_Base(const QString& fileName);

// Held by a long operation that reads the bases (a statement, a document): while one is held a
// switch is refused, so that the operation never reads two bases.
class Bases_Busy {
public:
    Bases_Busy();
    ~Bases_Busy();
    Bases_Busy(const Bases_Busy&) = delete;
    Bases_Busy& operator=(const Bases_Busy&) = delete;
    static bool active();
};

// Held by a window that shows data of the bases, for as long as it lives. ask runs before a
// switch and may keep the old base by returning false (after asking the user about unsaved work);
// done runs after the switch, for the window to show the new base's data or clear what it holds.
// Either may be empty; a failure escaping done is reported and the other windows are still told.
class Bases_Watch {
public:
    using Ask = std::function<bool(Dop_Kind)>;
    using Done = std::function<void(Dop_Kind)>;
    Bases_Watch(Ask ask, Done done);
    ~Bases_Watch();
    Bases_Watch(const Bases_Watch&) = delete;
    Bases_Watch& operator=(const Bases_Watch&) = delete;

private:
    friend bool Dop_Switch(Dop_Kind, const QString&);
    Ask m_ask;
    Done m_done;
};
