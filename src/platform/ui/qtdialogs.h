#pragma once
// Message boxes, prompts and the folder dialog shown with Qt widgets; "\r" is shown as a line
// break. The program installs it (setDialogs) before its first window.
#include "platform/dialogs/dialogs.h"

namespace ym::ui {

class QtDialogs : public Dialogs {
public:
    int msgBox(const QString& text, int style, const QString& title) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    std::optional<QString> browseForFolder(const QString& title, const QString& startFolder) override;
};

} // namespace ym::ui
