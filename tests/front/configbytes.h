#pragma once
// The bytes of the sections Device and Program as a save writes them from
// the defaults, for the tests of the configuration file, and a Curve section
// whose values the grid's cells show shortened, for those of the saves.

#include <QByteArray>

inline const QByteArray DefaultDeviceBytes = "[Device]\n"
                                             "Address=\n"
                                             "Port=115200\n"
                                             "LinuxLockPort=0\n"
                                             "ResetOnConnect=1\n"
                                             "RestartProgramAtEnd=0\n"
                                             "CurrentFilter=0\n"
                                             "ConnectAutomatically=0\n"
                                             "SaveMeasEvery=10\n"
                                             "GraphAddEvery=20\n"
                                             "RestoreDMMSettings=0\n"
                                             "DmmSetAuto=0\n"
                                             "DmmSetFunc=-1\n"
                                             "DmmSetRange=-1\n"
                                             "InitString0=\n"
                                             "InitString1=\n"
                                             "InitString2=\n"
                                             "InitString3=\n"
                                             "InitString4=\n"
                                             "InitString5=\n";

inline QByteArray DefaultProgramBytes(const QByteArray& font)
{
    return "[Program]\n"
           "TaskbarVAW=0\n"
           "OnOutClearStat=0\n"
           "DirForSN=1\n"
           "EnableComm=1\n"
           "WideWindow=0\n"
           "MonospaceFont="
           + font
           + "\n"
             "DisplaysFontSize=32\n"
             "DefaultWatt=-1000\n"
             "ThermCoefA=0.001125308852122\n"
             "ThermCoefB=0.000234711863267\n"
             "ThermCoefC=8.5663516E-8\n";
}

// Durations beyond a cell's two units, thousandths that a product with 1000
// puts just below the whole number, rows a load marks as missing, and the
// ends of the 32-bit range.
inline const QByteArray ShortenedCurveBytes = "[Curve]\n"
                                              "Duration001=3725\nVolt001=1001\nAmpe001=4007\n"
                                              "Duration002=90061\nVolt002=4007\nAmpe002=-4007\n"
                                              "Duration003=-1\nVolt003=-1\nAmpe003=-1\n"
                                              "Duration004=0\nVolt004=0\nAmpe004=0\n"
                                              "Duration005=-3\nVolt005=12346\nAmpe005=1\n"
                                              "Duration006=2147483647\nVolt006=2147483647\n"
                                              "Ampe006=-2147483648\n"
                                              "Duration007=788461\nVolt007=99999\nAmpe007=433\n";
