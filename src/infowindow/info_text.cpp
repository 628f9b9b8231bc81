#include "infowindow/info_text.h"

namespace wurlo {

const std::string& infoHeading() {
    static const std::string heading = "Parameter aus Pro/ENGINEER Datei auslesen";
    return heading;
}

const std::vector<std::string>& infoTextLines() {
    static const std::vector<std::string> lines = {
        "Dieses Programm dient zum Darstellen ",
        "von Parametern in Pro/ENGINEER ",
        "Dateien bis Version Wildfire 3.0 . ",
        "Die Ausgabe erfolgt in eine Datei. Der ",
        "Speicherort kann individuell festgelegt ",
        "werden.",
        "ä,ü,ö,Ä,Ü,Ö werden nicht akzeptiert.",
        "Die Parameter müssen von der ",
        "Bezeichnung her bekannt sein und ",
        "werden zunächst eingegeben. Die ",
        "Werte liest dieses Programm ",
        "aus.Parameterwerte die kleiner als 2 ",
        "Ziffern sind werden 2x dargestellt ",
        "getrennt durch eine \"3\", also z.B. für ",
        "den Wert ZB zeigt dieses Programm ",
        "ZB3ZB.",
        "Das Programm kann direkt aus dem ",
        "Explorer gestartet werden und zwar mit ",
        "dem Kontextmenü \"öffnen mit...\". Nach ",
        "einigen Sekunden erscheint das ",
        "Programm Fenster mit den Ergebnissen.",
    };
    return lines;
}

std::string infoText() {
    std::string text;
    for (const std::string& line : infoTextLines()) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace wurlo
