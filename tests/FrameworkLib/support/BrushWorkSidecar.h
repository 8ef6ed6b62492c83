#pragma once

#include <QByteArray>

// Brush work as a raw developer stores it in a sidecar: corrections of ten
// masks each, a mask a structure of its settings and a list of its dabs.
// The property element alone, to be put inside a packet's description.
inline QByteArray brushWorkProperty(int masks, int dabs)
{
    QByteArray strokes;
    for (int i = 0; i < dabs; ++i)
        strokes += "<rdf:li>d 0.512 0." + QByteArray::number(100 + i % 900) + "</rdf:li>";
    const QByteArray mask = "<rdf:li><rdf:Description crs:What=\"Mask/Paint\" crs:MaskValue=\"1.000000\" "
                            "crs:Radius=\"0.052\" crs:Flow=\"1.000000\" crs:CenterWeight=\"0.000000\" "
                            "crs:MaskID=\"m\" crs:MaskVersion=\"1\"><crs:Dabs><rdf:Seq>" +
                            strokes + "</rdf:Seq></crs:Dabs></rdf:Description></rdf:li>";
    const QByteArray correction = "<rdf:li><rdf:Description crs:What=\"Correction\" crs:CorrectionAmount=\"1.000000\" "
                                  "crs:CorrectionActive=\"true\" crs:LocalExposure2012=\"0.35\">"
                                  "<crs:CorrectionMasks><rdf:Seq>";
    QByteArray corrections;
    for (int done = 0; done < masks; done += 10)
        corrections += correction + mask.repeated(qMin(10, masks - done)) +
                       "</rdf:Seq></crs:CorrectionMasks></rdf:Description></rdf:li>";
    return "<crs:PaintBasedCorrections xmlns:crs=\"http://ns.adobe.com/camera-raw-settings/1.0/\"><rdf:Seq>" +
           corrections + "</rdf:Seq></crs:PaintBasedCorrections>";
}
