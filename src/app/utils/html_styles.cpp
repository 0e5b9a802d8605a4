// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: The Quillory developers

#include "html_styles.h"

namespace qly {

namespace {

// Builds one table of CSS declarations, keyed by class attribute, and reads pixel margins back out
// of it. The first call to htmlStyles() runs buildStyles(), which fills a map from literal entries
// and then adds the width entries from a compact array. Later calls return that same map, and
// getMarginFromCss() searches it on each call. Nothing here parses the keys: a key with a space or
// a pseudo-class, such as "ref-container ol li", is an ordinary string that must match exactly.
CssDeclarations unselectableBullet()
{
    return {{"user-select", "none"},         {"-moz-user-select", "none"}, {"-khtml-user-select", "none"},
            {"-webkit-user-select", "none"}, {"-o-user-select", "none"},   {"padding", "2px 7px"},
            {"margin-left", "11px"},         {"margin-right", "20px"},     {"font-size", "10px"}};
}

// Map order comes from the keys, so entries can be listed in any order. The order inside a
// declaration list is kept and matters: "Subheadingzmr" sets margin to "5px 0" and then margin-top
// to "0", and in CSS the later one wins for the top side.
QMap<QString, CssDeclarations> buildStyles()
{
    const CssDeclarations imgBtn{
        {"background", "#424242"}, {"border", "1px solid #424242"}, {"color", "on-surface"},
        {"margin", "1em 0"},       {"vertical-align", "middle"},    {"position", "relative"},
        {"z-index", "1"},          {"padding", "12px 2em"},         {"width", "400px"},
        {"display", "block"},      {"text-align", "center"},        {"text-decoration", "none"},
        {"font-weight", "bold"},   {"transition", "all 0.5s"}};
    // The list is implicitly shared until the loop below writes to it; the write detaches the
    // copy, so "img-btn" keeps its 400px.
    CssDeclarations imgBtnSmall = imgBtn;
    // Iterates by reference because the value is replaced in place, which keeps width at its
    // position in the list.
    for (auto &entry : imgBtnSmall)
        if (entry.first == QLatin1String("width"))
            entry.second = QStringLiteral("250px");
    // margin-right has to follow the copied "1em 0" margin shorthand, which would otherwise reset
    // it to 0. As a longhand it is also the only margin getMarginFromCss() finds here, giving (0,
    // 0, 5, 0) for "img-btn-small".
    imgBtnSmall << std::pair<QString, QString>{"float", "left"} << std::pair<QString, QString>{"margin-right", "5px"};

    // Shared by the "li" and "qvx-aplah-topic" entries, so a change here affects both.
    const CssDeclarations aplah{
        {"padding", "0.2em"}, {"cursor", "pointer"}, {"width", "24.0%"}, {"float", "left"}, {"margin", "0.2em 0"}};
    QMap<QString, CssDeclarations> s{
        {"img-btn", imgBtn},
        {"img-btn-small", imgBtnSmall},
        {"img-btn:hover", {{"background", "var(--v-primary-base)"}, {"color", "#424242"}}},
        {"bullet_black", unselectableBullet()},
        {"bullet_red", unselectableBullet()},
        {"bullet_green", unselectableBullet()},
        {"inner_bullet",
         {{"padding", "2px 8px"}, {"margin-left", "46px"}, {"margin-right", "20px"}, {"font-size", "10px"}}},
        {"li", aplah},
        {"zmrsubsubheading", {{"font-size", "1.17em"}, {"font-weight", "bold"}}},
        {"font-12", {{"font-size", "12px!important"}}},
        {"font-14", {{"font-size", "14px!important"}}},
        {"font-16", {{"font-size", "16px!important"}}},
        {"font-18", {{"font-size", "18px!important"}}},
        {"font-24", {{"font-size", "24px!important"}}},
        {"font-36", {{"font-size", "36px!important"}}},
        {"qvx-main-content h4", {{"font-size", "1em"}}},
        {"qvx-main-content h5", {{"font-size", ".83em"}}},
        {"qvx-main-content h6", {{"font-size", ".75em"}}},
        {"qvx-main-content", {{"position", "relative"}}},
        {"qvx-back", {{"font-size", "2em"}, {"margin-bottom", "-1%"}, {"cursor", "pointer"}}},
        {"qvx-title", {{"font-size", "2.5em"}}},
        {"qvx-reference",
         {{"webkit-box-shadow", "0px 0px 15px 2px rgba(0,0,0,0.75)"},
          {"-moz-box-shadow", "0px 0px 15px 2px rgba(0,0,0,0.75)"},
          {"box-shadow", "0px 0px 15px 2px rgba(0,0,0,0.75)"},
          {"position", "fixed"},
          {"width", "86%"},
          {"height", "76%"},
          {"background", "#fcfcfc"},
          {"top", "0"},
          {"left", "0"},
          {"margin", "5%"},
          {"z-index", "1"},
          {"overflow-y", "auto"},
          {"padding", "2%"}}},
        {"qvx-reference-content h1", {{"color", "#333!important"}}},
        {"qvx-close-reference",
         {{"float", "right"}, {"cursor", "pointer"}, {"font-size", "24px"}, {"position", "fixed"}, {"margin", "10px"}}},
        {"content-image",
         {{"width", "auto!important"},
          {"height", "auto!important"},
          {"max-width", "100%!important"},
          {"max-height", "100%!important"}}},
        {"qvx-reference-content", {{"padding", "2%"}, {"background", "#fcfcfc"}}},
        {"qvx-clearfix", {{"clear", "both"}}},
        {"qvx-text-center", {{"text-align", "center"}}},
        {"qvx-text-right", {{"text-align", "right"}}},
        {"qvx-div-center", {{"margin", "0 auto"}}},
        {"qvx-float-left", {{"float", "left"}}},
        {"qvx-float-right", {{"float", "right"}}},
        {"qvx-brdr-bottom", {{"border-bottom", "1px solid rgba(0,0,0,.1)"}}},
        {"qvx-brdr-left", {{"border-left", "1px solid rgba(0,0,0,.1)"}}},
        {"qvx-aplah-topic", aplah},
        {"zmralsoknown", {{"background", "#eee"}, {"padding", "10px"}, {"border", "1px solid #ccc"}, {"margin", "0"}}},
        {"sidenote", {{"background", "#FEEFB3"}, {"padding", "10px"}, {"font-style", "italic"}}},
        {"content", {{"padding", "0 15px"}}},
        {"ref-container", {{"margin-top", "40px"}}},
        {"ref-container ol", {{"margin", "5px 30px"}, {"padding", "5px"}}},
        {"ref-container ol li", {{"margin-bottom", "10px"}}},
        {"show_reference_name",
         {{"padding", "5px"},
          {"background", "#eee"},
          {"border", "1px solid #ccc"},
          {"position", "absolute"},
          {"z-index", "1000"},
          {"bottom", "20px"},
          {"white-space", "nowrap"}}},
        {"qvx-topic", {{"margin-top", "30px"}}},
        {"Subheadingzmr", {{"margin", "5px 0"}, {"font-size", "1.8em"}, {"margin-top", "0"}, {"font-weight", "normal"}}},
        // Tables of figures: flat rules and a bold caption above each (the renderer lays out their cells).
        {"composition",
         {{"border-collapse", "collapse"},
          {"border-style", "solid"},
          {"border-color", "#d6d6d6"},
          {"margin-top", "2px"},
          {"margin-bottom", "10px"}}},
        {"composition-section", {{"font-weight", "bold"}, {"margin-top", "12px"}, {"margin-bottom", "2px"}}},
        {"local-names", {{"margin-bottom", "8px"}}},
    };
    // One row of the width table below. A null pointer leaves that property out of the entry
    // altogether, rather than writing it with an empty value.
    struct Width {
        const char *key;
        const char *floatValue;
        const char *width;
        // Adds a 2% margin at the bottom and right; the left and top sides get none.
        bool marginsAround;
    };
    // The width can be smaller than the number in the key, leaving room for margins.
    // "qvx-width-65m" is 63% plus a 2% right margin, and "qvx-width-35m" is 33% plus 2%, so the
    // pair fills 65 + 35 = 100%. Likewise two "qvx-width-50" boxes take 49% each, and the 2% from
    // the nth-child(odd) row completes the line.
    const Width widths[] = {
        {"qvx-width-full", nullptr, "96%", false},
        {"qvx-width-100", nullptr, "100%", false},
        {"qvx-width-90", "left", "90%", false},
        {"qvx-width-85", "left", "85%", false},
        {"qvx-width-80", "left", "80%", false},
        {"qvx-width-75", "left", "75%", false},
        {"qvx-width-70", "left", "70%", false},
        {"qvx-width-65", "left", "65%", false},
        {"qvx-width-65m", "left", "63%", true},
        {"qvx-width-60", nullptr, "60%", false},
        {"qvx-width-60-float", "left", "60%", false},
        {"qvx-width-55", "left", "55%", false},
        {"qvx-width-50-float", nullptr, "49%", false},
        {"qvx-width-50", "left", "49%", false},
        {"qvx-width-50:nth-child(odd)", nullptr, nullptr, false},
        {"qvx-width-50-nm", "left", "50%", false},
        {"qvx-width-45", "left", "45%", false},
        {"qvx-width-40", nullptr, "40%", false},
        {"qvx-width-40-float", "left", "40%", false},
        {"qvx-width-35", "left", "35%", false},
        {"qvx-width-35m", "left", "33%", true},
        {"qvx-width-33-right", "right", "33%", false},
        {"qvx-width-33-nm", "left", "33%", false},
        {"qvx-width-33", "left", "31%", false},
    };
    // Turns each row into declarations in the order float, width, margins. "qvx-width-65m" becomes
    // float left, width 63%, margin-bottom 2%, margin-right 2%.
    for (const Width &w : widths) {
        CssDeclarations d;
        if (w.floatValue)
            d << std::pair<QString, QString>{"float", w.floatValue};
        if (w.width)
            d << std::pair<QString, QString>{"width", w.width};
        if (w.marginsAround)
            d << std::pair<QString, QString>{"margin-bottom", "2%"}
              << std::pair<QString, QString>{"margin-right", "2%"};
        // This row has neither float nor width, so margin-right is its whole content. The
        // QLatin1String wrappers compare the characters; a bare == on two const char pointers
        // would compare addresses.
        if (QLatin1String(w.key) == QLatin1String("qvx-width-50:nth-child(odd)"))
            d << std::pair<QString, QString>{"margin-right", "2%"};
        // insert() replaces an entry with an equal key, so a width key that repeats a literal one
        // above would silently override it.
        s.insert(QString::fromLatin1(w.key), d);
    }
    return s;
}

} // namespace

// The function-local static is initialised once, even with concurrent first calls, and the
// reference stays valid until static objects are destroyed at exit.
const QMap<QString, CssDeclarations> &htmlStyles()
{
    static const QMap<QString, CssDeclarations> styles = buildStyles();
    return styles;
}

// Looks the key up once, then searches its declarations for each of the four sides. "composition"
// has margin-top 2px and margin-bottom 10px, so it yields (0, 2, 0, 10). An attribute holding two
// classes matches neither class's entry and yields zeros.
QMarginsF getMarginFromCss(const QString &key)
{
    // This iterator is compared with constEnd() from a separate htmlStyles() call, which is valid
    // only because both calls return the same map.
    const auto it = htmlStyles().constFind(key);
    // The explicit return type is needed because the returns mix int and double, which deduction
    // would reject.
    auto side = [&](const char *property) -> qreal {
        // An unknown key leaves the end iterator, which must not be dereferenced by the loop
        // below.
        if (it == htmlStyles().constEnd())
            return 0;
        // The first declaration with the name decides. No entry in the table repeats a margin-*
        // property, so this agrees with the CSS rule that the last one wins.
        for (const auto &[name, value] : *it) {
            if (name == QLatin1String(property)) {
                bool ok = false;
                // Works on a copy because remove() edits the string in place. "46px" becomes "46"
                // and converts; "-1%" or "2%" keeps its percent sign, fails to convert and counts
                // as 0.
                const double number = QString(value).remove(QStringLiteral("px")).trimmed().toDouble(&ok);
                return ok ? number : 0;
            }
        }
        return 0;
    };
    // QMarginsF takes left, top, right, bottom, which is not the top, right, bottom, left order of
    // the CSS shorthand.
    return QMarginsF(side("margin-left"), side("margin-top"), side("margin-right"), side("margin-bottom"));
}

} // namespace qly
