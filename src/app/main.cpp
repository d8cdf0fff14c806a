#include "core/startup.h"
#include "costing/fcalcmini.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Closing the main window ends the program.
    app.setQuitOnLastWindowClosed(true);
    Register_fCalcMini();
    if (!Main(app.arguments().mid(1)))
        return 0;
    return app.exec();
}
