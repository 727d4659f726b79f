// A tab whose page is not part of this build yet: it only says what will be done there.
#pragma once

#include "verizo_ppg.h"

namespace zv {

class CPendingPpg : public CVerizoPpg {
    Q_OBJECT

public:
    CPendingPpg(const QString& caption, const QString& whatComesHere, QWidget* parent = nullptr);
};

}  // namespace zv
