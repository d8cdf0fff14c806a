#pragma once
// Starting the workbook application, the two border formats of the selection, rows grown to their
// wrapped texts, the templates folder's files and the folder dialog.
#include "platform/excel/excel.h"

#include <QString>
#include <memory>

class QWidget;

// The application started last; empty until the first document or template command.
extern std::shared_ptr<ym::excel::Application> Excel_App;

// Excel_App := a new, hidden application without workbooks (one retry when the start fails;
// a second failure goes to the caller and Excel_App keeps its value).
void Start_Excel();
// Medium continuous frame, automatic colour, on the left, top, bottom and right edges of the
// selection of Excel_App; failures go to the caller.
void Excel_Border_Frame();
// Thin continuous lines between the rows of the selection; failures are ignored.
void Excel_Border_InsideH();
// Wraps the text of a cell or merged region (its first cell's) and makes its row tall enough for
// every line, as a spreadsheet program does not fit a row to a wrapped text by itself when it opens
// a file. The lines are laid out word by word against the region's width at the cell's font, a
// little generously, so that a font of other widths still shows them all.
void Excel_Wrap_Row(ym::excel::Range region);

// The full path of a file of the templates folder (Path_Bases/Path_Shablon/file): the file whose
// name matches without regard to letter case when there is one, as base files are found.
QString Template_Path(const QString& file);
// True when "naryad.xltx" (any letter case) is an ordinary, not hidden file of the templates
// folder.
bool Is_Naryad_Template();
// The template itself handed to the desktop's spreadsheet program for editing. A template that
// is missing or cannot be read is reported naming the file and its folder; no failure escapes.
void Edit_Template(const QString& file);
// True when the active workbook of Excel_App has a defined name equal to name (case counts).
bool Excel_Name_Exists(const QString& name);
// The path of a special folder of the old shell's numbering, followed by "/": 0 and 16 the
// desktop, 5 the documents, 13 music, 14 videos, 26 and 28 the user's settings and data, 39
// pictures. Every other number, and a folder the desktop does not name, gives "/", the root, as
// the old one gave the system drive's root (17, the computer with its drives, is such a folder).
QString GetSpecialFolder(qint32 number);
// The folder dialog, rooted at GetSpecialFolder(17): the chosen folder without a trailing "/"
// (the root stays "/"), or "".
QString BrowseForFolder(QWidget* owner, const QString& title);
