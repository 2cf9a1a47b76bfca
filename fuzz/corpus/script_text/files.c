/* Writes "12 apples" to save.txt, reopens it and reads that line back, then parses 12 from it. It
   prints the line followed by 12 and returns 12. */
int main(void) {
    FILE *f = fopen("save.txt", "w");
    char line[64];
    int n = 0;
    if (!f) return 1;
    fprintf(f, "%d %s\n", 12, "apples");
    fclose(f);
    f = fopen("save.txt", "r");
    fgets(line, 64, f);
    sscanf(line, "%d", &n);
    fclose(f);
    printf("%s%d\n", line, n);
    return n;
}
