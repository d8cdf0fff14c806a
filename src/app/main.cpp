/*
 * Sets up the application, message boxes and windows before Main runs; a false result from Main
 * skips the event loop.
 */
#include "app/windows.h"
#include "core/startup.h"
#include "core/ui/mainstart.h"
#include "core/ui/mdimain.h"
#include "platform/ui/qtdialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Keep_C_Number_Forms();
    Install_Russian_Texts();
    ym::ui::QtDialogs dialogs;
    ym::ui::setDialogs(&dialogs);
    Register_Program_Windows();
    if (!Main(app.arguments().mid(1)))
        return Start_Exit_Code();
    // Closing the main window (the last one) ends the program.
    const int rc = app.exec();
    // Deleted by hand so the window goes before app, which is destroyed on return.
    delete Main_Form;
    Main_Form = nullptr;
    return rc;
}
