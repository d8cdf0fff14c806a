#pragma once
// The list windows of the settings menu (outlets, menu kinds, the older menu-variant list): a
// list of names with the buttons "+" and "-", the keys Insert, Delete and Backspace acting when
// released in the list, a double click renaming the selected line, and a mark-up box below.
// Every command asks through a prompt, stores its change at once and reports its failures; a
// subclass says where the names live.
#include "core/ui/mdimain.h"

#include <QPoint>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

class frmNameList : public QWidget {
    Q_OBJECT
public:
    QPushButton* cAdd;
    QPushButton* cDel;
    QListWidget* list; // named lReal or lMenu
    QLabel* lNac;
    QLineEdit* tNac;

    // Fills the list (the window's loading).
    void Form_Load();
    // Lays the controls out for the window's size; a step the size cannot take is skipped.
    void Form_Resize();
    // The commands: Insert and "+", Delete, Backspace and "-", the double click.
    void Add_Line();
    void Delete_Line();
    void Rename_Line();

    QSize sizeHint() const override;

protected:
    enum class Layout {
        Below,  // the list under the buttons at the window's left edge, the label at 50
        Inside, // everything 50 twips inside the edges, the box 50 twips after the label
    };
    struct Design {
        QString caption;
        const char* listName;
        QSize client;      // designed client area, twips
        QPoint buttons;    // design place of "+", twips ("-" 480 to its right)
        QString renameTitle;
        QString addTitle;
        QString addDefault;
        Layout layout;
    };
    frmNameList(const Design& design, QWidget* parent);

    // Lists the names; the first line selected.
    virtual void loadLines() = 0;
    // The selection changed (also to none).
    virtual void lineSelected() {}
    // Store a new name, a new name of a line, the deletion of a line, and update the list.
    virtual bool canAdd() { return true; }
    virtual void addLine(const QString& name) = 0;
    virtual void renameLine(int row, const QString& name) = 0;
    virtual void deleteLine(int row) = 0;
    // A further line of the question before a deletion ("\r" and the text), or nothing.
    virtual QString deleteNote(int row);
    // The mark-up box gave the focus to another control of the window, or the window closes
    // after something was typed into it.
    virtual void markupLeft();

    // The list's line without a selection afterwards; the box keeps its text.
    void removeLine(int row);
    // Appends a line carrying data and selects it (the selection step runs).
    void appendLine(const QString& text, const QVariant& data);
    // A message box with the window's caption as title.
    void say(const QString& text, int style) const;
    // Runs a command's steps; a failure is reported with the procedure's name.
    void guarded(const QString& procedure, const std::function<void()>& steps);
    // The name of a procedure of the list: "lReal_" and the event.
    QString onList(const char* event) const;

    const Design m_design;

    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_leaving = false;
};

// Registers a list window with a command of the main window: each opening makes and loads one.
template <class Window>
void Register_List_Window(const QString& command)
{
    Register_Window(command, [] {
        auto* w = new Window;
        w->Form_Load();
        return w;
    });
}
