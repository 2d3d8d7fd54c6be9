"use strict";
// The source of a mail as the mail program holds it, byte for byte, one
// character for each byte. The program's own messages.getRaw reads the
// mail's stream as text, which ends every piece it reads at a NUL byte, so
// that such a mail arrives cut; here the same stream is read as bytes.

var { ExtensionCommon } = ChromeUtils.importESModule("resource://gre/modules/ExtensionCommon.sys.mjs");
var { ExtensionUtils } = ChromeUtils.importESModule("resource://gre/modules/ExtensionUtils.sys.mjs");
var { MailServices } = ChromeUtils.importESModule("resource:///modules/MailServices.sys.mjs");

this.archivonSource = class extends ExtensionCommon.ExtensionAPI {
  getAPI(context) {
    const { extension } = context;
    return {
      archivonSource: {
        read(messageId) {
          // The mails the extension may read, by the ids it was given.
          const msgHdr = extension.messageManager.get(messageId);
          if (!msgHdr?.folder) {
            throw new ExtensionUtils.ExtensionError(`Message not found in a folder: ${messageId}.`);
          }
          const url = msgHdr.folder.getUriForMsg(msgHdr);
          return new Promise((resolve, reject) => {
            const pieces = [];
            const listener = {
              onStartRequest() {},
              onDataAvailable(request, stream, offset, count) {
                const bytes = Cc["@mozilla.org/binaryinputstream;1"].createInstance(Ci.nsIBinaryInputStream);
                bytes.setInputStream(stream);
                pieces.push(bytes.readBytes(count));
              },
              onStopRequest(request, status) {
                if (Components.isSuccessCode(status)) {
                  resolve(pieces.join(""));
                } else {
                  reject(new ExtensionUtils.ExtensionError(`The mail ${messageId} could not be read (${status}).`));
                }
              },
              QueryInterface: ChromeUtils.generateQI(["nsIStreamListener", "nsIRequestObserver"]),
            };
            // Unconverted: the stream is the mail as it is stored.
            MailServices.messageServiceFromURI(url).streamMessage(url, listener, null, null, false, "");
          });
        },
      },
    };
  }
};
