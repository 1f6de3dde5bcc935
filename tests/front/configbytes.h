#pragma once
// The bytes of the sections Device and Program as a save writes them from
// the defaults, for the tests of the configuration file.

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
