#pragma once

#include <QIcon>

namespace zv {

// The tester's icon: a tank with a sound wave in its ullage, drawn at the usual sizes.
QIcon MakeAppIcon();

}  // namespace zv
