"""MultiLanguage.plist: each key's array holds one string per language id (0..54).

The eleven selectable languages (ids 54, 19, 10, 15, 41, 29, 26, 34, 2, 21, 13) have real
translations; so do the other languages whose script the game's fonts cover. Ids 0, 12 and 39
are not languages, and Bengali, Kannada, Punjabi, Tamil, Telugu and Thai have no font in the
kit, so those ids carry the English text."""
from xml.sax.saxutils import escape

CODES = ['ad', 'af', 'ar', 'be', 'bg', 'bn', 'bs', 'ca', 'cs', 'da', 'de', 'el', 'em', 'en', 'eo', 'es', 'et',
         'fa', 'fi', 'fr', 'he', 'hi', 'hr', 'hu', 'id', 'it', 'ja', 'ka', 'kn', 'ko', 'lt', 'lv', 'mk', 'mr',
         'nl', 'no', 'pa', 'pl', 'pt', 'px', 'ro', 'ru', 'sk', 'sl', 'sq', 'sr', 'sv', 'ta', 'te', 'th', 'tr',
         'uk', 'ur', 'vi', 'zh']
KEYS = ['Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Make Up', 'Dress Up']

# code: (Rachel, Kaylee, Kara, Sarah, Spa, Make Up, Dress Up)
T = {
    'en': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Make Up', 'Dress Up'),
    'zh': ('瑞秋', '凯莉', '卡拉', '莎拉', '水疗', '化妆', '换装'),
    'fr': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Maquillage', 'Habillage'),
    'de': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Wellness', 'Schminken', 'Anziehen'),
    'es': ('Raquel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Maquillaje', 'Vestir'),
    'ru': ('Рейчел', 'Кейли', 'Кара', 'Сара', 'Спа', 'Макияж', 'Наряды'),
    'ko': ('레이첼', '케일리', '카라', '사라', '스파', '메이크업', '옷 입히기'),
    'ja': ('レイチェル', 'ケイリー', 'カーラ', 'サラ', 'スパ', 'メイク', 'きせかえ'),
    'nl': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Make-up', 'Aankleden'),
    'ar': ('رايتشل', 'كايلي', 'كارا', 'سارة', 'سبا', 'مكياج', 'تلبيس'),
    'hi': ('रेचल', 'केली', 'कारा', 'सारा', 'स्पा', 'मेकअप', 'ड्रेस अप'),
    'af': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Grimering', 'Aantrek'),
    'be': ('Рэйчэл', 'Кэйлі', 'Кара', 'Сара', 'Спа', 'Макіяж', 'Убранне'),
    'bg': ('Рейчъл', 'Кейли', 'Кара', 'Сара', 'Спа', 'Грим', 'Обличане'),
    'bs': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Šminka', 'Oblačenje'),
    'ca': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Maquillatge', 'Vestir'),
    'cs': ('Rachel', 'Kaylee', 'Kara', 'Sára', 'Lázně', 'Líčení', 'Oblékání'),
    'da': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Makeup', 'Klæd på'),
    'el': ('Ρέιτσελ', 'Κέιλι', 'Κάρα', 'Σάρα', 'Σπα', 'Μακιγιάζ', 'Ντύσιμο'),
    'eo': ('Raĥel', 'Kaylee', 'Kara', 'Sara', 'Banejo', 'Ŝminko', 'Vestado'),
    'et': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spaa', 'Meik', 'Riietamine'),
    'fa': ('ریچل', 'کیلی', 'کارا', 'سارا', 'اسپا', 'آرایش', 'لباس'),
    'fi': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Kylpylä', 'Meikki', 'Pukeutuminen'),
    'he': ('רייצ׳ל', 'קיילי', 'קארה', 'שרה', 'ספא', 'איפור', 'הלבשה'),
    'hr': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Šminka', 'Odijevanje'),
    'hu': ('Rachel', 'Kaylee', 'Kara', 'Sára', 'Szépségfürdő', 'Smink', 'Öltöztetés'),
    'id': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Rias', 'Berdandan'),
    'it': ('Rachele', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Trucco', 'Vestire'),
    'ka': ('რეიჩელი', 'კეილი', 'კარა', 'სარა', 'სპა', 'მაკიაჟი', 'ჩაცმა'),
    'lt': ('Reičel', 'Keili', 'Kara', 'Sara', 'SPA', 'Makiažas', 'Aprengimas'),
    'lv': ('Reičela', 'Keilija', 'Kara', 'Sāra', 'Spa', 'Grims', 'Ģērbšanās'),
    'mk': ('Рејчел', 'Кејли', 'Кара', 'Сара', 'Спа', 'Шминка', 'Облекување'),
    'mr': ('रेचल', 'केली', 'कारा', 'सारा', 'स्पा', 'मेकअप', 'पोशाख'),
    'no': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Sminke', 'Kle opp'),
    'pl': ('Rachela', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Makijaż', 'Ubieranie'),
    'pt': ('Raquel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Maquiagem', 'Vestir'),
    'ro': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Machiaj', 'Îmbrăcare'),
    'sk': ('Rachel', 'Kaylee', 'Kara', 'Sára', 'Kúpele', 'Líčenie', 'Obliekanie'),
    'sl': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Ličenje', 'Oblačenje'),
    'sq': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Grim', 'Veshje'),
    'sr': ('Рејчел', 'Кејли', 'Кара', 'Сара', 'Спа', 'Шминка', 'Облачење'),
    'sv': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Smink', 'Klä upp'),
    'tr': ('Rachel', 'Kaylee', 'Kara', 'Sara', 'Spa', 'Makyaj', 'Giydirme'),
    'uk': ('Рейчел', 'Кейлі', 'Кара', 'Сара', 'Спа', 'Макіяж', 'Одягання'),
    'ur': ('ریچل', 'کیلی', 'کارا', 'سارہ', 'سپا', 'میک اپ', 'لباس'),
    'vi': ('Rachel', 'Kaylee', 'Kara', 'Sarah', 'Spa', 'Trang điểm', 'Thay đồ'),
}


def table():
    return {k: [T.get(code, T['en'])[i] for code in CODES] for i, k in enumerate(KEYS)}


def jobs():
    return [('plist', (), ['MultiLanguage.plist'], 0.2)]


def plist():
    lines = ['<?xml version="1.0" encoding="UTF-8"?>',
             '<plist version="1.0">', '<dict>']
    for k, arr in table().items():
        lines.append(f'\t<key>{escape(k)}</key>')
        lines.append('\t<array>')
        for s in arr:
            lines.append(f'\t\t<string>{escape(s)}</string>')
        lines.append('\t</array>')
    lines += ['</dict>', '</plist>', '']
    return {'MultiLanguage.plist': '\n'.join(lines)}
