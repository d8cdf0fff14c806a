#include "core/globals.h"
#include "core/mdimain.h"
#include "core/startup.h"
#include "costing/fcalcmini.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Register_fCalcMini();
    if (!Main(app.arguments().mid(1)))
        return 0;
    // Closing the main window (the last one) ends the program.
    const int rc = app.exec();
    delete Main_Form;
    Main_Form = nullptr;
    return rc;
}
