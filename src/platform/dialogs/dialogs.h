#pragma once
// Every message box, input prompt and folder dialog of the program goes through Dialogs, and
// the status line and the busy pointer through Feedback, so that the engine needs no widgets:
// the window layer installs the real implementations (QtDialogs), tests the scripted one, and
// no test waits on a modal window.
#include <QList>
#include <QString>
#include <optional>

namespace ym::ui {

// Styles and answers as the old message box numbered them; a style is buttons + icon.
enum MsgStyle {
    vbOKOnly = 0,
    vbOKCancel = 1,
    vbAbortRetryIgnore = 2,
    vbYesNoCancel = 3,
    vbYesNo = 4,
    vbRetryCancel = 5,
    vbCritical = 16,
    vbQuestion = 32,
    vbExclamation = 48,
    vbInformation = 64,
    vbDefaultButton2 = 256,
};
enum MsgAnswer { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };

// The title a box gets when none is given.
QString appTitle(); // "Сметрия"

class Dialogs {
public:
    virtual ~Dialogs() = default;
    // text keeps "\r" as its line break.
    virtual int msgBox(const QString& text, int style, const QString& title) = 0;
    // nullopt when the user cancelled; an empty answer is an empty text.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // nullopt when the user cancelled.
    virtual std::optional<QString> browseForFolder(const QString& title, const QString& startFolder) = 0;
};

// The installed implementation; with none installed, boxes are written to the error output and
// get the default answer of ScriptedDialogs.
Dialogs& dialogs();
// Installs d (not owned); nullptr installs none. Returns the one installed before.
Dialogs* setDialogs(Dialogs* d);

// The status line and the busy pointer of the windows.
class Feedback {
public:
    virtual ~Feedback() = default;
    virtual void status(const QString& text) = 0;
    virtual void busy(bool on) = 0;
};
// The installed one, nullptr when none is (no windows: nothing to show).
Feedback* feedback();
// Installs f (not owned); returns the one installed before.
Feedback* setFeedback(Feedback* f);

// MsgBox(text, style, title): title "" means appTitle().
int MsgBox(const QString& text, int style = vbOKOnly, const QString& title = QString());
std::optional<QString> InputBox(const QString& prompt, const QString& title = QString(),
                                const QString& defaultText = QString());
// The folder dialog; nullopt when the user cancelled.
std::optional<QString> browseForFolder(const QString& title, const QString& startFolder = QString());

// Records every box and gives the answers a test queued (else the default answer:
// the first button of the box, Cancel for prompts and folders).
class ScriptedDialogs : public Dialogs {
public:
    struct Box {
        QString kind; // "msg", "input", "folder"
        QString text;
        int style = 0;
        QString title;
        QString defaultText;
        int buttons() const { return style & 7; }
        int icon() const { return style & 0x70; }
    };
    ScriptedDialogs();  // installs itself
    ~ScriptedDialogs() override; // installs again the one it replaced

    void queueAnswer(int answer) { m_answers.append(answer); }
    void queueInput(std::optional<QString> text) { m_inputs.append(text); }
    void queueFolder(std::optional<QString> folder) { m_folders.append(folder); }

    const QList<Box>& boxes() const { return m_boxes; }
    const Box& last() const { return m_boxes.last(); }
    void clear() { m_boxes.clear(); }

    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> browseForFolder(const QString& title, const QString& startFolder) override;

private:
    QList<Box> m_boxes;
    QList<int> m_answers;
    QList<std::optional<QString>> m_inputs;
    QList<std::optional<QString>> m_folders;
    Dialogs* m_previous = nullptr;
};

} // namespace ym::ui
