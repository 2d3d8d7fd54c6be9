"use strict";
// The add-in's buttons in the mail program. This script only gathers what
// a button acts on and hands it to the add-in's native host, which decides
// and writes everything; what the host has to say is shown as it comes.

const HOST = "org.archivon.addin";

function show(text) {
  return messenger.notifications.create({ type: "basic", title: "Archivon", message: text });
}

async function ask(message) {
  try {
    const answer = await messenger.runtime.sendNativeMessage(HOST, message);
    if (answer.messages.length > 0) {
      await show(answer.messages.join("\n"));
    }
  } catch (error) {
    await show(`Archivon is not reachable: ${error.message}`);
  }
}

// A message list comes in pages.
async function allOf(list) {
  const messages = [...list.messages];
  while (list.id) {
    list = await messenger.messages.continueList(list.id);
    messages.push(...list.messages);
  }
  return messages;
}

// A mail's source as the mail program holds it, byte for byte, in base64.
// Read by the extension's own reader (source/implementation.js): the
// program's messages.getRaw hands a mail that holds a NUL byte over cut.
async function sourceOf(message) {
  return btoa(await messenger.archivonSource.read(message.id));
}

async function storeMails(messages) {
  const mails = [];
  try {
    for (const message of messages) {
      mails.push({ subject: message.subject, raw: await sourceOf(message) });
    }
  } catch (error) {
    await show(`The mails were not stored: ${error.message}`);
    return;
  }
  await ask({ action: "store", mails });
}

async function openSendersDossier(tab) {
  const message = await messenger.messageDisplay.getDisplayedMessage(tab.id);
  if (!message) {
    return;
  }
  const contacts = [];
  for (const mailbox of await messenger.messengerUtilities.parseMailboxString(message.author)) {
    for (const contact of await messenger.contacts.quickSearch({ searchString: mailbox.email })) {
      contacts.push({ id: contact.id, properties: contact.properties });
    }
  }
  await ask({ action: "open", sender: message.author, contacts });
}

messenger.browserAction.onClicked.addListener(async (tab) => {
  await storeMails(await allOf(await messenger.mailTabs.getSelectedMessages(tab.id)));
});

messenger.menus.create({ id: "archivon-store", title: "Archivon", contexts: ["message_list"] });
messenger.menus.onClicked.addListener(async (info) => {
  if (info.menuItemId === "archivon-store" && info.selectedMessages) {
    await storeMails(await allOf(info.selectedMessages));
  }
});

messenger.messageDisplayAction.onClicked.addListener(openSendersDossier);
