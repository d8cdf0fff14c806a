#include "core/ui/mainstart.h"

#include "core/errbox.h"
#include "core/startup.h"
#include "core/ui/mdimain.h"
#include "recipes/model/composition.h"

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
