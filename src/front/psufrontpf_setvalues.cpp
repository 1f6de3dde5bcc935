// Set values: the edits, scroll bars and keyboard actions of voltage and
// current.
#include "front/psufrontpf.h"

void TPsuFrontpF::nastvoltExecute()
{
    volted->setFocus(Qt::ShortcutFocusReason);
}

void TPsuFrontpF::nastprudExecute()
{
    amped->setFocus(Qt::ShortcutFocusReason);
}
