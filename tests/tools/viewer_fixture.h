// The viewer tests' fixture: a temporary folder and the options of
// `xeltgraf ver` on a data file and a property file.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tools/dibujar/options.h"

namespace xelt::tools::test {

class ViewerFixture : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return dir_.filePath(name); }

    Options ViewOf(const QString& data, const QString& props = {}) const {
        Options o;
        o.command = Command::Ver;
        o.drawing.data.path = data;
        o.drawing.propertyFile = props;
        return o;
    }

    QTemporaryDir dir_;
};

}  // namespace xelt::tools::test
