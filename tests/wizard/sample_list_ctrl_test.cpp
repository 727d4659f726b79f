// The sample list: value texts, the numbers and marks of the samples, the fitted value columns
// and the coloured push-button titles.
#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QStyle>
#include <QtTest>
#include <clocale>
#include <string>

#include "wizard/sample_list_ctrl.h"

using namespace zv;

namespace {

// Counts the pixels inside the area, with both edges included because QRect's right() and bottom()
// are inclusive, whose colour equals the given one exactly; blended edge pixels of another shade
// are not counted.
int CountColor(const QImage& image, const QRect& area, const QColor& color) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            count += image.pixelColor(x, y) == color ? 1 : 0;
        }
    }
    return count;
}

}  // namespace

class SampleListTest : public QObject {
    Q_OBJECT

private:
    // Builds a list 150 pixels high with a number column and two value columns titled "12.5 kHz"
    // and "25 kHz"; the width tests pass their own width, and the default is 185.
    std::unique_ptr<CSampleListCtrl> MakeList(int width = 185) {
        auto list = std::make_unique<CSampleListCtrl>();
        list->resize(width, 150);
        list->InsertColumns("12.5 kHz", "25 kHz");
        return list;
    }

private slots:
    // Each row gives a value and the text its first value column must show, rounded to four
    // decimals: 12.34567 rounds up at the fourth decimal to "12.3457".
    void valuesHaveFourDecimalsRightAligned_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "0.0000";
        QTest::newRow("rounded") << 12.34567 << "12.3457";
        QTest::newRow("negative") << -1.5 << "-1.5000";
    }
    void valuesHaveFourDecimalsRightAligned() {
        QFETCH(double, value);
        QFETCH(QString, text);
        // A comma-decimal user locale must not change the texts.
        const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
        QVERIFY2(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr,
                 "the de_DE.UTF-8 locale is missing; scripts/install-deps generates it");
        auto list = MakeList();
        // Only the first value column's text is compared; the doubled second value is there so
        // both value columns get a cell whose alignment can be checked.
        const double values[2] = {value, value * 2};
        // AddSample returns the row it put the sample in, here row 0 of the empty list.
        QCOMPARE(list->AddSample(0, values), 0);
        // The locale is restored before the comparisons, so a failing QCOMPARE, which returns at
        // once, does not leave German number formatting for later tests.
        std::setlocale(LC_NUMERIC, previous.c_str());
        QCOMPARE(list->GetItemText(0, 0), QString("1"));
        QCOMPARE(list->GetItemText(0, 1), text);
        // The mask drops the vertical alignment bits, so a cell that is right-aligned and
        // vertically centred still equals AlignRight.
        QCOMPARE(list->topLevelItem(0)->textAlignment(1) & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
        QCOMPARE(list->topLevelItem(0)->textAlignment(2) & Qt::AlignHorizontal_Mask,
                 int(Qt::AlignRight));
    }

    void setSamplesReplacesTheRowsInOrder() {
        auto list = MakeList();
        // Each pair fills one row, the first value in column 1 and the second in column 2, in the
        // order given.
        list->SetSamples({{1.0, 2.0}, {3.0, 4.0}, {5.0, 6.0}});
        QCOMPARE(list->GetItemCount(), 3);
        QCOMPARE(list->GetItemText(2, 1), QString("5.0000"));
        QCOMPARE(list->GetItemText(2, 2), QString("6.0000"));
        const double values[2] = {7.0, 8.0};
        // Inserting at GetItemCount() appends, so the fourth sample lands in row 3.
        QCOMPARE(list->AddSample(list->GetItemCount(), values), 3);
        QCOMPARE(list->GetItemText(3, 2), QString("8.0000"));
        // Another tank without samples clears the rows.
        list->SetSamples({});
        QCOMPARE(list->GetItemCount(), 0);
    }

    // Every row carries its sample's number, counted from 1, also after a row is put in
    // before others.
    void rowsAreNumberedInOrder() {
        auto list = MakeList();
        list->SetSamples({{1.0, 2.0}, {3.0, 4.0}});
        const double values[2] = {5.0, 6.0};
        // Inserting at row 0 pushes the two earlier rows down, and their numbers follow their new
        // positions: the new sample reads "1" and the former first row "2".
        QCOMPARE(list->AddSample(0, values), 0);
        const QStringList expected[] = {{"1", "5.0000"}, {"2", "1.0000"}, {"3", "3.0000"}};
        QCOMPARE(list->GetItemCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(list->GetItemText(row, 0), expected[row][0]);
            QCOMPARE(list->GetItemText(row, 1), expected[row][1]);
        }
        // Column 0, the number column, is titled "#".
        QCOMPARE(list->headerItem()->text(0), QString("#"));
    }

    // A marked value reads its mark after the figure, in red; an unmarked one is as before.
    void marksFollowTheirValuesInRed_data() {
        // The two columns hold the marks for the 12.5 kHz and 25 kHz values; an empty string
        // leaves that value unmarked.
        QTest::addColumn<QString>("mark12k");
        QTest::addColumn<QString>("mark25k");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("LEAK at 25 kHz") << ""
                                        << "LEAK";
        QTest::newRow("HIGH and LOW") << "HIGH"
                                      << "LOW";
        QTest::newRow("NOISEY at 12.5 kHz") << "NOISEY"
                                            << "";
    }
    void marksFollowTheirValuesInRed() {
        QFETCH(QString, mark12k);
        QFETCH(QString, mark25k);
        auto list = MakeList();
        const double values[2] = {1.25, 2.5};
        // The marks go in as a pair of std::string, one for each value column in column order.
        list->AddSample(0, values, {mark12k.toStdString(), mark25k.toStdString()});
        const QString marks[2] = {mark12k, mark25k};
        const QString figures[2] = {"1.2500", "2.5000"};
        // An unmarked cell may either have no brush of its own or use the palette's text colour;
        // both count as plain.
        const QColor plain = list->palette().color(QPalette::Text);
        for (int column = 1; column <= 2; ++column) {
            const QString& mark = marks[column - 1];
            const QString& figure = figures[column - 1];
            // A marked cell reads the figure, one space, then the mark, for example "1.2500 HIGH".
            QCOMPARE(list->GetItemText(0, column), mark.isEmpty() ? figure : figure + " " + mark);
            const QBrush brush = list->topLevelItem(0)->foreground(column);
            if (mark.isEmpty()) {
                QVERIFY(brush.style() == Qt::NoBrush || brush.color() == plain);
            } else {
                QCOMPARE(brush.color(), QColor(192, 0, 0));
            }
        }
    }

    // A series is marked sample by sample by the marker it comes with.
    void setSamplesMarksEachSample() {
        auto list = MakeList();
        // The marker is called once for each sample and returns marks for both columns; here only
        // a 25 kHz value above 5.0 is marked, so {3.0, 9.0} gets "LEAK" and {1.0, 2.0} gets
        // nothing.
        list->SetSamples({{1.0, 2.0}, {3.0, 9.0}}, [](const CSample& sample) {
            return CSampleListCtrl::Marks{std::string(),
                                          sample.m_dBand25k > 5.0 ? "LEAK" : std::string()};
        });
        QCOMPARE(list->GetItemText(0, 2), QString("2.0000"));
        QCOMPARE(list->GetItemText(1, 2), QString("9.0000 LEAK"));
        QCOMPARE(list->GetItemText(1, 1), QString("3.0000"));
    }

    // The two widths differ by one, so that the room shared by the value columns comes out odd
    // once and even once.
    void valueColumnsFillTheWidthLessAScrollBar_data() {
        QTest::addColumn<int>("width");
        QTest::newRow("even room") << 184;
        QTest::newRow("odd room") << 185;
    }
    void valueColumnsFillTheWidthLessAScrollBar() {
        QFETCH(int, width);
        auto list = MakeList(width);
        // The room is the width less the frame on both sides and less a vertical scroll bar's
        // width, whether or not the bar is shown.
        const int room = width - 2 * list->frameWidth() -
                         list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                    list->verticalScrollBar());
        // The number column holds two digits with room to spare; the values share the rest.
        QVERIFY(list->columnWidth(0) >= list->fontMetrics().horizontalAdvance("00"));
        // The three columns use up the room to the pixel, with nothing left over and nothing cut
        // off.
        QCOMPARE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), room);
        // Together with the next check, the second value column is as wide as the first or one
        // pixel wider: a room of 151 for the values splits 75 and 76, never 76 and 75.
        QVERIFY(list->columnWidth(2) - list->columnWidth(1) <= 1);
        QVERIFY(list->columnWidth(2) >= list->columnWidth(1));
    }

    void titlesAreBlueAndGreenPushButtons() {
        // At 240 pixels both title sections are wide enough to show coloured pixels, and the list
        // must be exposed before grabbing so the header is laid out.
        auto list = MakeList(240);
        list->show();
        QVERIFY(QTest::qWaitForWindowExposed(list.get()));
        CSampleHdr& header = list->Header();
        const QImage image = header.grab().toImage();
        // Each rectangle covers one title section in the header's own coordinates, over the full
        // height of the grabbed image.
        const QRect first(header.sectionViewportPosition(1), 0, header.sectionSize(1),
                          image.height());
        const QRect second(header.sectionViewportPosition(2), 0, header.sectionSize(2),
                           image.height());
        // More than five pure blue pixels are required in the first title, so a few stray pixels
        // do not pass; the green of the second title must not appear there at all, and the reverse
        // holds for the second title.
        QVERIFY(CountColor(image, first, QColor(0, 0, 255)) > 5);
        QCOMPARE(CountColor(image, first, QColor(0, 128, 0)), 0);
        QVERIFY(CountColor(image, second, QColor(0, 128, 0)) > 5);
        QCOMPARE(CountColor(image, second, QColor(0, 0, 255)), 0);
        // The number column, section 0, gets no colour of its own and falls back to the palette's
        // window text colour.
        QCOMPARE(CSampleHdr::TitleColor(0, list->palette()),
                 list->palette().color(QPalette::WindowText));
    }
};

// QTEST_MAIN supplies main(), creates the application object the widgets need, and runs each
// private slot, with every data row, in turn.
QTEST_MAIN(SampleListTest)
#include "sample_list_ctrl_test.moc"
