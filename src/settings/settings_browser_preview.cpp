// The browser page's highlight colour: the colour button, the intensity
// slider and the small preview table painted as the track tables paint their
// rows.
#include "settings/settings_browser.h"

#include "settings/sample_table_view_item_delegate.h"

#include "ui_settings_browser.h"

#include <QtGui/QFontMetrics>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QColorDialog>
#include <QtWidgets/QHeaderView>

namespace dj {

namespace {

// The model gets three rows; its three columns come from the header labels set below.
constexpr int kPreviewRows = 3;
// Added to the font height so text in the preview rows is not clipped.
constexpr int kRowPadding = 4;

// The Window brush carries the highlight colour and the 3D shades are transparent, so only the
// highlight colour and white text show.
QPalette previewPalette(const QColor& highlight)
{
    QPalette palette;
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setBrush(group, QPalette::Window, highlight);
        palette.setBrush(group, QPalette::WindowText, QColor(Qt::white));
        palette.setBrush(group, QPalette::BrightText, QColor(Qt::white));
        palette.setBrush(group, QPalette::Midlight, QColor(Qt::transparent));
        palette.setBrush(group, QPalette::Dark, QColor(Qt::transparent));
        palette.setBrush(group, QPalette::Mid, QColor(Qt::transparent));
        palette.setBrush(group, QPalette::HighlightedText, QBrush(Qt::white, Qt::SolidPattern));
    }
    return palette;
}

// The colour is inserted into the section borders, so the header's outline follows the chosen
// highlight colour.
QString previewHeaderStyle(const QString& color)
{
    return QStringLiteral("QHeaderView{background: transparent;}QHeaderView::section {background-color: "
                          "qlineargradient(x1:0,y1:1,x2:1,y2:1, stop:0 #499EB5, stop:1 #1C1A1E) ;padding-right:4px;"
                          "padding-left:4px;border-bottom:0px solid ")
        + color + QStringLiteral(";border-top:0px solid ") + color + QStringLiteral(";border-left:1px solid ") + color
        + QStringLiteral(";border-right: 1px solid ") + color
        + QStringLiteral(";  margin-top:0px;margin-left:2px;margin-right:2px;margin-bottom:0px;color:white;}");
}

} // namespace

void settings_browser::setupSampleTable()
{
    // The connections are made here, so setupSampleTable must run only once, as the constructor
    // does; a second call would deliver each signal twice.
    connect(form->btnColorPick, &QPushButton::clicked, this, &settings_browser::ColorPickButtonClicked);
    connect(form->horizontalIntensitySlider, &QSlider::valueChanged, this, &settings_browser::ColorIntensityChanged);

    // setHorizontalHeaderLabels grows the zero columns to three. The model is parented to the
    // page, which deletes it.
    auto* model = new QStandardItemModel(kPreviewRows, 0, this);
    model->setHorizontalHeaderLabels({QStringLiteral("Title"), QStringLiteral("Album"), QStringLiteral("BPM")});
    QTableView* table = form->sampleTableView;
    table->setModel(model);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setShowGrid(false);
    table->setSortingEnabled(false);
    QHeaderView* rows = table->verticalHeader();
    rows->setDefaultSectionSize(QFontMetrics(rows->font()).height() + kRowPadding);

    // The palette is built once from the colour at setup time. Later colour changes reach the
    // table through the style sheets set in refreshSampleTable.
    const QPalette palette = previewPalette(QColor::fromString(m_current.highlight_color));
    table->setPalette(palette);
    table->horizontalHeader()->setPalette(palette);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rows->hide();
}

void settings_browser::refreshSampleTable()
{
    const QString& color = m_current.highlight_color;
    form->sampleTableView->horizontalHeader()->setStyleSheet(previewHeaderStyle(color));
    form->sampleTableView->setStyleSheet(QStringLiteral("QTableView {background:") + color + QStringLiteral(";}"));
    // Resends the current intensity in hundredths, which also repaints the preview with the new
    // colour.
    ColorIntensityChanged(qRound(m_current.color_intensity * 100.0f));
}

// The slider is left as it is; the preview repaints at once.
void settings_browser::ColorIntensityChanged(int value)
{
    // The value is the slider's percent: 15 gives 0.15.
    m_current.color_intensity = float(value) / 100.0f;
    m_previewDelegate->setIntensity(m_current.color_intensity);
    // repaint draws at once instead of waiting for the event loop, so the preview follows the
    // slider while it is dragged.
    form->sampleTableView->viewport()->repaint();
}

void settings_browser::ColorPickButtonClicked()
{
    QColorDialog dialog(QColor::fromString(m_current.highlight_color));
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // name() gives "#rrggbb", a form readLook accepts when the value is read back after it has
    // been stored.
    m_current.highlight_color = dialog.selectedColor().name();
    m_previewDelegate->setColor(m_current.highlight_color);
    showSwatch();
    refreshSampleTable();
}

}  // namespace dj
