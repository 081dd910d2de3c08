// mutool run make_icc_variant.js IN.pdf OUT.pdf GRAY.icc RGB.icc CMYK.icc
// Gives every DeviceGray, DeviceRGB and DeviceCMYK image XObject of IN an ICCBased colour space
// with the profile for its component count (one profile stream each, shared), and saves OUT.
var doc = new PDFDocument(scriptArgs[0]);
var profiles = {
  DeviceGray: [scriptArgs[2], 1],
  DeviceRGB: [scriptArgs[3], 3],
  DeviceCMYK: [scriptArgs[4], 4],
};
var streams = {};
var n = doc.countObjects();
var changed = 0;
for (var i = 1; i < n; i++) {
  var o = doc.newIndirect(i, 0);
  if (!o.isStream()) continue;
  var subtype = o.get("Subtype");
  if (!subtype || !subtype.isName() || subtype.asName() != "Image") continue;
  var device = o.get("ColorSpace");
  if (!device || !device.isName()) continue;
  var cs = device.asName();
  if (!(cs in profiles)) continue;
  if (!(cs in streams)) {
    streams[cs] = doc.addStream(readFile(profiles[cs][0]), { N: profiles[cs][1] });
  }
  var space = doc.newArray();
  space.push(doc.newName("ICCBased"));
  space.push(streams[cs]);
  o.put("ColorSpace", space);
  changed++;
}
doc.save(scriptArgs[1], "");
print(scriptArgs[1] + ": " + changed + " images made ICC-based");
