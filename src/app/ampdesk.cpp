#include "foundation/qocommon.h"

int main()
{
    InitializeSharedState();
    return 0;
}
