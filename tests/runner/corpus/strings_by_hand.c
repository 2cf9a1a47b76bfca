/* The compiler's differential corpus: Strings by hand */
#define out printf
int length(char *s) { int n = 0; while (s[n]) n++; return n; }
void reverse(char *s) { int i = 0; int j = length(s) - 1; char t; while (i < j) { t = s[i]; s[i] = s[j]; s[j] = t; i++; j--; } }
void program(void) {
    char text[32] = "differential";
    char *p;
    /* Swapping ends inward turns "differential" into "laitnereffid", still 12 long. */
    reverse(text);
    out("%s %d\n", text, length(text));
    /* Shifts each lowercase letter by 'A' - 'a', so text[3] then prints T. */
    for (p = text; *p; p++) if (*p >= 'a' && *p <= 'z') *p = *p - 'a' + 'A';
    out("%s %c\n", text, text[3]);
}
int main(void) { program(); return 0; }
