// The capture pages' layout: controls placed at rectangles given in dialog units, which move and
// stretch by their shares of the room beyond the page's minimum size; the trace and the spectrum
// share one area.
#pragma once

#include <QFont>
#include <QLayout>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

namespace zv {

// The page's layout is given in dialog units: a quarter of the font's average character width
// across, an eighth of its height down, so the controls grow with the font.
class CDialogUnits {
public:
    explicit CDialogUnits(const QFont& font);
    QRect Rect(int x, int y, int width, int height) const {
        return {x * m_nBaseX / 4, y * m_nBaseY / 8, width * m_nBaseX / 4, height * m_nBaseY / 8};
    }

private:
    int m_nBaseX;
    int m_nBaseY;
};

// Lays the page out from its dialog-unit rectangles: at the page's minimum size every control
// sits where its rectangle puts it; room beyond that moves and stretches each control by its
// shares of the extra width and height.
class CCaptureLayout : public QLayout {
public:
    // The fractions of the extra width (x, width) and height (y, height) a control moves and
    // grows by.
    struct CShare {
        double x = 0.0;
        double width = 0.0;
        double y = 0.0;
        double height = 0.0;
    };

    CCaptureLayout(QWidget* page, const QSize& minimum);
    ~CCaptureLayout() override;

    void Place(QWidget* control, const QRect& rect, CShare share);
    // The trace and the spectrum share one area. The spectrum (with its label) shows only where
    // the trace keeps its minimum width beside a spectrum of at least minSpectrum; then the two
    // split the area evenly, the trace never below its minimum.
    void PlaceLineIn(QWidget* trace, QWidget* spectrum, QWidget* spectrumLabel, const QRect& area,
                     const QRect& label, CShare share, int gap, int minSpectrum);

    void addItem(QLayoutItem* item) override { m_entries.push_back({item, {}, {}}); }
    int count() const override { return static_cast<int>(m_entries.size()); }
    QLayoutItem* itemAt(int index) const override {
        return index >= 0 && index < count() ? m_entries[index].item : nullptr;
    }
    QLayoutItem* takeAt(int index) override;
    // Wide enough that the spectrum shows beside the trace when the window first opens.
    QSize sizeHint() const override;
    QSize minimumSize() const override { return m_minimum; }
    void setGeometry(const QRect& bounds) override;

private:
    struct CEntry {
        QLayoutItem* item;
        QRect rect;
        CShare share;
    };

    bool IsLineIn(const QWidget* control) const {
        return control == m_pTrace || control == m_pSpectrum || control == m_pSpectrumLabel;
    }
    static QRect Stretched(const CEntry& entry, const QPoint& origin, int dx, int dy);
    void SplitLineIn(const QPoint& origin, int dx, int dy);

    QSize m_minimum;
    std::vector<CEntry> m_entries;
    CEntry m_lineIn{};  // the area of the trace and the spectrum
    QWidget* m_pTrace = nullptr;
    QWidget* m_pSpectrum = nullptr;
    QWidget* m_pSpectrumLabel = nullptr;
    QRect m_rcSpectrumLabel;
    int m_nGap = 0;
    int m_nMinSpectrum = 0;
};

}  // namespace zv
