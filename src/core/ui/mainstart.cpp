/*
 * Starts the program in a fixed order and stops before any window exists when Start_Up fails.
 * Loading the Russian texts and resetting the number form are separate steps; installing a
 * translator needs the application object to exist.
 */
#include "core/ui/mainstart.h"

#include "core/errbox.h"
#include "core/startup.h"
#include "core/ui/mdimain.h"
#include "model/composition.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

bool Main(const QStringList& args)
{
    if (!Start_Up(args))
        return false;
    Main_Form = new mdiMain();
    Menu_Sostav.ReDim(1);
    Start_Up_Check_Margin();
    Main_Form->showMaximized();
    Show_Mess(QStringLiteral("Программа загружена и готова к работе."));
    return true;
}

bool Install_Russian_Texts()
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    QLocale::setDefault(russian);
    // Static because Qt keeps only a pointer to an installed translator; a later call finds it
    // filled and returns early.
    static QTranslator qt;
    if (!qt.isEmpty())
        return true;
    if (!qt.load(russian, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qt);
}

void Keep_C_Number_Forms() { std::setlocale(LC_NUMERIC, "C"); }
