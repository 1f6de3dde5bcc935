#pragma once
// The two small pictures of the output indicator in the menu bar.

#include <QIcon>

QIcon OutputPicture(bool on);
