/*
 * Gathers what the plug-in module says about itself into one tree of juce::var objects, then
 * prints that tree as JSON or as text. The factory is read from the bundle first, and then an
 * instance is opened and prepared for its parameters and latency. Both outputs come from the same
 * tree, so a property has to be added in a describe function or in runInfo before printText can
 * show it. The property names are the link between the two sides: a name that does not match
 * prints as empty text and raises no error.
 */
#include "Commands.h"
#include "Session.h"

#include "tools/host/DecimalText.h"
#include "tools/host/FactoryReader.h"

#include <iostream>

namespace kestrum::cli
{
namespace
{
    juce::var describeFactory (const host::FactoryInfo& factory)
    {
        // Reference-counted: the var made by the return takes ownership, so nothing here deletes
        // it.
        auto* object = new juce::DynamicObject();
        object->setProperty ("vendor", factory.vendor);
        object->setProperty ("url", factory.url);
        object->setProperty ("email", factory.email);
        object->setProperty ("flags", factory.flags);
        return object;
    }

    juce::var describeClass (const host::FactoryClass& entry)
    {
        auto* object = new juce::DynamicObject();
        object->setProperty ("category", entry.category);
        object->setProperty ("subCategories", entry.subCategories);
        object->setProperty ("name", entry.name);
        object->setProperty ("vendor", entry.vendor);
        object->setProperty ("version", entry.version);
        object->setProperty ("sdkVersion", entry.sdkVersion);
        object->setProperty ("classId", host::classIdAsHex (entry.classId));
        object->setProperty ("cardinality", entry.cardinality);
        // Cast because juce::var has to be given one of the number types it can hold.
        object->setProperty ("classFlags", static_cast<int> (entry.classFlags));
        return object;
    }

    // The id --set takes for a hosted parameter; hosts see only its number.
    juce::String idOf (const juce::AudioProcessorParameter& parameter)
    {
        // Both sides are compared as host numbers, since a hosted parameter does not carry the
        // text id. No match gives an empty id, which marks a parameter that --set cannot name.
        for (const auto& id : host::parameterIds())
            if (host::hostNumberForId (id) == host::hostNumberOf (parameter))
                return id;
        return {};
    }

    juce::var describeParameter (juce::AudioProcessorParameter& parameter)
    {
        auto* object = new juce::DynamicObject();
        const auto id = idOf (parameter);
        // A void var rather than empty text: it becomes null in the JSON, and printText tests for
        // it to write "(host's own)".
        object->setProperty ("id", id.isNotEmpty() ? juce::var (id) : juce::var());
        // Parameters with a plain range are described in their units; those without one are
        // treated as switches in the other branch.
        if (const auto range = host::plainRangeOf (parameter))
        {
            const auto unit = host::unitOf (id);
            object->setProperty ("minimum", static_cast<float> (range->minimum));
            object->setProperty ("maximum", static_cast<float> (range->maximum));
            object->setProperty ("unit", unit);
            object->setProperty ("range", host::rangeText (*range, unit));
            double plainDefault = 0.0;
            // The host knows the default as a position from 0 to 1, so the value in units is read
            // back from the text the plug-in shows for that position.
            host::parseDecimal (parameter.getText (parameter.getDefaultValue(), 64), plainDefault);
            object->setProperty ("defaultValue", juce::String (plainDefault));
        }
        else
        {
            object->setProperty ("range", "off or on");
            // A switch's default is a position as well: 0.5 and above reads as on.
            object->setProperty ("defaultValue", parameter.getDefaultValue() >= 0.5f ? "on" : "off");
        }
        object->setProperty ("index", parameter.getParameterIndex());
        object->setProperty ("hostNumber", static_cast<juce::int64> (host::hostNumberOf (parameter)));
        object->setProperty ("name", parameter.getName (128));
        // The raw position from 0 to 1, kept beside "defaultValue", which holds the same default
        // in units or as on or off.
        object->setProperty ("default", parameter.getDefaultValue());
        object->setProperty ("defaultText", parameter.getText (parameter.getDefaultValue(), 128));
        object->setProperty ("steps", parameter.getNumSteps());
        return object;
    }

    void printText (const juce::var& report)
    {
        const auto factory = report["factory"];
        std::cout << "bundle: " << report["bundle"].toString() << "\n"
                  << "module: " << report["module"].toString() << "\n"
                  << "factory\n"
                  << "  vendor:  " << factory["vendor"].toString() << "\n"
                  << "  url:     " << factory["url"].toString() << "\n"
                  << "  e-mail:  " << factory["email"].toString() << "\n"
                  << "  flags:   " << factory["flags"].toString() << "\n";

        // getArray() gives null for a var that is no array, and the loops use the result untested.
        // The report must therefore hold "classes" and "parameters" as arrays, which runInfo
        // ensures even when they are empty.
        const auto* classes = report["classes"].getArray();
        for (int i = 0; i < classes->size(); ++i)
        {
            const auto& entry = classes->getReference (i);
            std::cout << "class " << i << "\n";
            // These names repeat the ones set in describeClass and fix the order of the lines.
            for (const auto* key : { "category", "subCategories", "name", "vendor", "version", "sdkVersion", "classId",
                                     "cardinality", "classFlags" })
                std::cout << "  " << juce::String (key).paddedRight (' ', 14) << entry[key].toString() << "\n";
        }

        // The heading is spaced by hand to match the padding below: columns of 7, 13, 19, 23 and
        // 20 characters, then the default. Changing one width means changing both.
        std::cout << "parameters (--set ID=VALUE takes the id and a value in the range)\n"
                  << "  index  host number  id                 name                   range               default\n";
        for (const auto& parameter : *report["parameters"].getArray())
            std::cout << "  " << parameter["index"].toString().paddedRight (' ', 7)
                      << parameter["hostNumber"].toString().paddedRight (' ', 13)
                      << (parameter["id"].isVoid() ? juce::String ("(host's own)") : parameter["id"].toString()).paddedRight (' ', 19)
                      << parameter["name"].toString().paddedRight (' ', 23)
                      << parameter["range"].toString().paddedRight (' ', 20)
                      << parameter["defaultValue"].toString() << "\n";

        const auto latency = report["latency"];
        std::cout << "latency: " << latency["samples"].toString() << " samples at "
                  << latency["sampleRate"].toString() << " Hz, block " << latency["blockSize"].toString() << "\n";
    }
} // namespace

int runInfo (const CommandLine& commandLine)
{
    if (commandLine.words().size() > 0)
        throw UsageError { "info takes no word '" + commandLine.words()[0] + "'" };

    const auto bundle = Session::bundleFrom (commandLine);
    juce::String error;
    // Done before a session is opened, so an unreadable factory ends the command with its own
    // message.
    const auto factory = host::readFactory (bundle, error);
    if (! factory)
        throw RuntimeError { error };

    auto session = Session::open (commandLine);
    // The latency is wanted at the given rate and block size, so the instance is prepared before
    // it is asked and released after the report is complete.
    session.prepare();

    juce::Array<juce::var> classes, parameters;
    for (const auto& entry : factory->classes)
        classes.add (describeClass (entry));
    for (auto* parameter : session.instance->getParameters())
        parameters.add (describeParameter (*parameter));

    // Handed to the report below, whose property then keeps the object alive.
    auto* latency = new juce::DynamicObject();
    latency->setProperty ("sampleRate", session.sampleRate);
    latency->setProperty ("blockSize", session.blockSize);
    latency->setProperty ("samples", host::componentLatency (*session.instance));

    // Which bundle this is, as the tool found it (the installed one, when
    // no --plugin names one), and the module in it for this machine.
    auto* report = new juce::DynamicObject();
    report->setProperty ("bundle", bundle.getFullPathName());
    report->setProperty ("module", host::moduleBinaryOf (bundle).getFullPathName());
    report->setProperty ("factory", describeFactory (*factory));
    report->setProperty ("classes", classes);
    report->setProperty ("parameters", parameters);
    report->setProperty ("latency", latency);
    // Takes ownership of the whole tree, which is freed when this var goes out of scope.
    const juce::var reportVar (report);

    session.instance->releaseResources();

    // The false asks for JSON spread over several lines instead of one.
    if (commandLine.hasFlag ("json"))
        std::cout << juce::JSON::toString (reportVar, false) << "\n";
    else
        printText (reportVar);
    return 0;
}

} // namespace kestrum::cli
