#pragma once
// Small helpers of the filter tests: filter elements from XML text, a
// filter's saved element as text, and a ParamEQ filter made by the factory.
#include "audio/effects/fx_filter_base.h"
#include "audio/effects/fx_filter_pram_eq.h"

#include <QDomDocument>
#include <QDomElement>
#include <QString>

#include <memory>

namespace effects_test {

// The root element of `xml` (kept alive by the returned document).
struct FilterElement {
    QDomDocument document;
    QDomElement element;
};

inline FilterElement parseFilter(const QString& xml)
{
    FilterElement f;
    f.document.setContent(xml);
    f.element = f.document.documentElement();
    return f;
}

inline QString savedText(dj::audio::FxFilterBase& filter)
{
    QDomDocument document;
    QDomElement element = document.createElement(QStringLiteral("filter"));
    document.appendChild(element);
    filter.SaveConfig(element);
    return document.toString(-1);
}

inline std::unique_ptr<dj::audio::FxFilterPramEQ> makeEqFilter(float rate = 44100.f)
{
    auto* filter = dj::audio::FxFilterBase::CreateFilterInstance(QStringLiteral("ParamEQ"), rate, 2);
    return std::unique_ptr<dj::audio::FxFilterPramEQ>(static_cast<dj::audio::FxFilterPramEQ*>(filter));
}

inline void loadEqFilter(dj::audio::FxFilterBase& filter, const QString& xml)
{
    const FilterElement f = parseFilter(xml);
    filter.LoadConfig(f.element);
}

} // namespace effects_test
