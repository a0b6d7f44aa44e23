import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

// Stands in for the storage emulator's rules runtime, which firebase-tools would otherwise
// download: it answers the runtime's line-per-JSON protocol on standard input and output,
// loading every ruleset and permitting every request. Storage rules are therefore not checked
// by the emulator; Firestore's rules are.
public final class StorageRulesStandIn {
    private static final Pattern ID = Pattern.compile("\"id\"\\s*:\\s*(-?\\d+)");
    private static final Pattern ACTION = Pattern.compile("\"action\"\\s*:\\s*\"([a-z_]+)\"");

    public static void main(String[] arguments) throws Exception {
        // The runtime announces itself with the answer to request -1.
        answer("{\"id\":-1,\"status\":\"ok\",\"errors\":[],\"warnings\":[]}");
        BufferedReader input = new BufferedReader(
            new InputStreamReader(System.in, StandardCharsets.UTF_8));
        String line;
        while ((line = input.readLine()) != null) {
            Matcher id = ID.matcher(line);
            Matcher action = ACTION.matcher(line);
            if (!id.find() || !action.find())
                continue;
            String result = action.group(1).equals("load_ruleset")
                ? "{\"rulesVersion\":2}"
                : "{\"permit\":true}";
            answer("{\"id\":" + id.group(1) + ",\"status\":\"ok\",\"action\":\""
                   + action.group(1) + "\",\"result\":" + result
                   + ",\"errors\":[],\"warnings\":[]}");
        }
    }

    private static void answer(String json) {
        System.out.println(json);
        System.out.flush();
    }
}
