/* The C library's string functions, conversions and formatting into buffers */
int sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }
int main(void) {
    char a[64];
    char b[64];
    char line[128];
    char word[32];
    char *p;
    int n;
    int m;
    double d;
    strcpy(a, "game");
    strcat(a, "-player");
    /* strncpy adds no terminator when the source is longer than three bytes, hence b[3] = 0. */
    strncpy(b, "abcdefgh", 3);
    b[3] = 0;
    printf("%s %s %d %d\n", a, b, (int)strlen(a), (int)strlen(""));
    /* Only the sign of strcmp's result is defined, so sign() makes these print 1, -1, 0, 0. */
    printf("%d %d %d %d\n", sign(strcmp(a, b)), sign(strcmp(b, a)), strcmp(a, a), sign(strncmp("abcx", "abcy", 3)));
    p = strchr(a, '-');
    printf("%s %d\n", p, (int)(p - a));
    printf("%d\n", strchr(a, 'z') == 0);
    /* sprintf returns the length written: "42:abc:2.50:ff" gives 14. */
    n = sprintf(line, "%d:%s:%.2f:%x", 42, b, 2.5, 255);
    printf("%s %d\n", line, n);
    m = sscanf("17 tiles 3.25", "%d %s %lf", &n, word, &d);
    printf("%d %d %s %.2f\n", m, n, word, d);
    printf("%d %d %.3f\n", atoi("  -123xyz"), atoi("9"), atof("1.5e2"));
    memset(line, 'z', 5);
    line[5] = 0;
    memcpy(line + 1, "AB", 2);
    /* The regions overlap, which memmove allows: "zABzz" becomes "zAzAB". */
    memmove(line + 2, line, 3);
    printf("%s %d %d\n", line, sign(memcmp("abc", "abd", 3)), memcmp("same", "same", 4));
    /* At most two bytes are appended, giving "game-player!!". */
    strncat(a, "!!!!", 2);
    printf("%s\n", a);
    return 0;
}
