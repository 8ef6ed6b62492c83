// The output sharpening view's emissions in their order, the radius slider
// and the combo box that never reports "no choice", and decimals typed with
// a point under a comma locale.

#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QLocale>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include "AmplonOutputSharpenView.h"
#include "ComboBox.h"
#include "CustomSlider.h"
#include "DoubleSliderControl.h"
#include "ParameterKeys.h"
#include "UiGrab.h"

using namespace amplon;

namespace {

// Every emission of the view as text, in order.
class Recorder
{
public:
    explicit Recorder(AmplonOutputSharpenView& view)
    {
        QObject::connect(&view, &AmplonOutputSharpenView::EnableSlider,
                         [this](bool on) { log << QStringLiteral("enable %1").arg(on); });
        QObject::connect(&view, &AmplonOutputSharpenView::ValueChanged, [this](int key, QVariant const& v) {
            log << QStringLiteral("%1=%2").arg(key == keys::OutputSharpeningMethod   ? "SSom"
                                               : key == keys::OutputSharpeningAmount ? "SSoa"
                                                                                     : "SSso")
                       .arg(v.toString());
        });
        QObject::connect(&view, &AmplonOutputSharpenView::AddUndoStep, [this] { log << "undo"; });
    }
    QStringList log;
};

} // namespace

// "Inkjet Matte Paper" (index 2, radius 3.25): the slider is switched on
// for the radius to be shown and off again; "Custom" sends no radius;
// "Screen (web)" sends 0.85 as a single-precision value widened.
TEST(OutputSharpening, TypeChoicesEmitInTheirOrder)
{
    AmplonOutputSharpenView view;
    Recorder r(view);
    view.typeBox->setCurrentIndex(2);
    EXPECT_EQ(r.log, (QStringList{"enable 0", "SSom=2", "enable 1", "enable 0", "SSso=3.25", "undo"}));
    EXPECT_FALSE(view.radiusSlider->isEnabled());
    EXPECT_DOUBLE_EQ(view.radiusSlider->value(), 3.25);
    r.log.clear();
    view.typeBox->setCurrentIndex(5);
    EXPECT_EQ(r.log, (QStringList{"enable 1", "SSom=5", "undo"}));
    EXPECT_TRUE(view.radiusSlider->isEnabled());
    view.resize(460, view.sizeHint().height());
    view.grab().save(UiGrab::keptPath(QStringLiteral("amplon-output-sharpening")));
    r.log.clear();
    view.typeBox->setCurrentIndex(1);
    ASSERT_EQ(r.log.size(), 6);
    EXPECT_EQ(r.log.at(4), QStringLiteral("SSso=0.8500000238418579"));
    r.log.clear();
    view.amountBox->setCurrentIndex(2);
    EXPECT_EQ(r.log, (QStringList{"SSoa=2", "undo"}));
}

// Pushed values: a radius moves the slider and leaves it as it was; type 5
// switches it on; a type out of the list goes back to the last one chosen.
TEST(OutputSharpening, PushedValues)
{
    AmplonOutputSharpenView view;
    view.typeBox->setCurrentIndex(2);
    view.SetValueWithKey(keys::OutputSharpeningRadius, 12.0);
    EXPECT_DOUBLE_EQ(view.radiusSlider->value(), 12.0);
    EXPECT_FALSE(view.radiusSlider->isEnabled());
    view.SetValueWithKey(keys::OutputSharpeningMethod, 5);
    EXPECT_TRUE(view.radiusSlider->isEnabled());
    Recorder r(view);
    view.SetValueWithKey(keys::Width, 3);
    EXPECT_TRUE(r.log.isEmpty());
    view.SetValueWithKey(keys::OutputSharpeningMethod, 9);
    EXPECT_EQ(view.typeBox->currentIndex(), 5);
    EXPECT_TRUE(view.radiusSlider->isEnabled());
}

// The slider runs 0.5 .. 30 in 1000 steps: step 500 is 0.5 + 29.5 / 2 =
// 15.25. Dragged by keys it reports every value under its key.
TEST(OutputSharpening, RadiusSliderStepsAndReports)
{
    DoubleSliderControl slider(7, "Radius", "", 0.5, 30.0);
    EXPECT_DOUBLE_EQ(slider.valueAt(500), 15.25);
    QSignalSpy values(&slider, &DoubleSliderControl::ValueChanged);
    slider.show();
    slider.slider->setFocus();
    QTest::keyClick(slider.slider, Qt::Key_End);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).toInt(), 7);
    EXPECT_DOUBLE_EQ(values.at(0).at(1).value<QVariant>().toDouble(), 30.0);
    slider.SetValueWithKey(7, 0.1);
    EXPECT_DOUBLE_EQ(slider.value(), 0.5);
    EXPECT_EQ(values.count(), 1);
}

// Under de_DE a point still types a decimal point: 12.5, not 125.
TEST(OutputSharpening, DecimalsTypedWithAPointUnderAGermanDesktop)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    DoubleSliderControl slider(7, "Radius", "", 0.5, 30.0);
    slider.show();
    slider.field->setFocus();
    QTest::keyClick(slider.field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(slider.field, "12.5");
    QTest::keyClick(slider.field, Qt::Key_Return);
    EXPECT_DOUBLE_EQ(slider.value(), 12.5);
    EXPECT_EQ(slider.field->text(), QStringLiteral("12.50"));
    QLocale::setDefault(QLocale::c());
}

// A combo box emptied or sent out of range reports nothing below 0.
TEST(ParameterComboBox, NeverReportsNoChoice)
{
    ComboBox box;
    box.addItems({"a", "b"});
    QSignalSpy reported(&box, &ComboBox::sanitizedCurrentIndexChanged);
    box.setCurrentIndex(1);
    box.setCurrentIndex(-1);
    EXPECT_EQ(box.currentIndex(), 1);
    for (QList<QVariant> const& call : reported)
        EXPECT_GE(call.at(0).toInt(), 0);
}
