#include "core/ui/mainstart.h"
#include "core/ui/mdimain.h"
#include "costing/ui/fcalcmini.h"
#include "menu/ui/frmmenu.h"
#include "platform/ui/qtdialogs.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Install_Russian_Texts();
    ym::ui::QtDialogs dialogs;
    ym::ui::setDialogs(&dialogs);
    Register_fCalcMini();
    Register_frmMenu();
    if (!Main(app.arguments().mid(1)))
        return 0;
    // Closing the main window (the last one) ends the program.
    const int rc = app.exec();
    delete Main_Form;
    Main_Form = nullptr;
    return rc;
}
